// Resource ids of the settings, new-item and frame dialogs and their artwork.
#pragma once

// Options dialog and its pages; the project properties reuse 312.
#define IDD_SYSTEM_OPTION 312
#define IDD_ZASM_EDIT_OPTION 313
#define IDD_LINK_OPTION 314
#define IDD_ZASM_OPTION 315
#define IDD_COMMON_OPTION 382
#define IDD_DZASM_OPTION 384
#define IDD_ZML_EDIT_OPTION 387
#define IDD_ZML_OPTION 388
#define IDD_LINK_PROPERTY 376
#define IDC_SHEET_PLACEHOLDER 1001

// New-item dialog and its pages.
#define IDD_ADD_NEW_ITEM 371
#define IDD_ADD_NEW_PROJECT 368
#define IDD_ADD_NEW_SOLUTION 369
#define IDD_ADD_NEW_FILE 370
#define IDC_NEW_ITEM_LIST 1003
#define IDC_NEW_ITEM_SHEET 1004
#define IDC_NEW_ITEM_NAME 1005
#define IDC_NEW_ITEM_NAME_LABEL 1006
#define IDC_NEW_ITEM_PATH_LABEL 1007
#define IDC_NEW_ITEM_BROWSE 1008
#define IDC_NEW_ITEM_PATH 1009

// The windows dialog (131) and the toolbar dialog (219).
#define IDD_WINDOW_MANAGER 131
#define IDC_WINDOW_LIST 1010
#define IDC_WINDOW_ACTIVATE 1011
#define IDC_WINDOW_CLOSE 1012
#define IDC_WINDOW_SAVE 1015

// Artwork.
#define IDI_OPTION_EDITOR 328
#define IDI_OPTION_LINKER 329
#define IDI_OPTION_TOOL 331
#define IDI_OPTION_COMMON 383
#define IDI_NEW_SOLUTION 378
#define IDI_NEW_FILE 379
#define IDI_NEW_PROJECT 381
#define IDB_NEW_ITEMS 372
#define IDI_KIND_ZAM 365
#define IDI_KIND_ZAH 366
#define IDI_KIND_ZMH 387
#define IDI_KIND_ZMP 388
#define IDI_KIND_ZPR 389
#define IDI_KIND_ZSL 390
#define IDI_KIND_ZFL 423
