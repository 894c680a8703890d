/*
 * Gives IDC_STATIC a fallback of -1 and defines _APS_NEXT_RESOURCE_VALUE only under
 * APSTUDIO_INVOKED.
 */
#ifndef IDC_STATIC
#define IDC_STATIC (-1)
#endif
#define IDD_A 100
#ifdef APSTUDIO_INVOKED
#define _APS_NEXT_RESOURCE_VALUE 101
#endif
