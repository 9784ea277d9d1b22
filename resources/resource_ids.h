// Identifiers of the program's linked-in resources. Plain numbers, so that both
// the C++ code and the resource script can include this file.
#ifndef TAVELO_RESOURCE_IDS_H
#define TAVELO_RESOURCE_IDS_H

// Icons. The program icon has the lowest number, so the shell picks it.
#define IDI_TAVELO 1
#define IDI_SEARCH 2

// JPEG pictures, stored as raw data and decoded at run time.
#define IDR_TITLE_MAIN 101
#define IDR_WARNING 102
#define IDR_UPDATE_PROMPT 103
#define IDR_BTN_CLOSE 104
#define IDR_BTN_MINIMISE 105
#define IDR_BTN_PLAY 106

// Device-independent bitmaps.
#define IDB_LOGO 201
#define IDB_TITLE_LIST 202
#define IDB_TREE_ITEM 203

#endif
