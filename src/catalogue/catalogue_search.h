// Searching the catalogue tree and playing a chosen entry.
#pragma once

void SearchCatalogue();
void SearchKeyPressed(int keyCode);
void SearchButtonClicked();
void EntryDoubleClicked();
