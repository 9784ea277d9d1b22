// Loading the service's catalogue files into ListWindow's tree.
#pragma once

void LoadCatalogue();
void ListWindowCreated();
void RefreshClicked();
