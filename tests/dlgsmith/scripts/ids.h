/* Identifiers of the statement corpus. */
#define IDD_MAIN        100
#define IDD_EXTENDED    101
#define IDR_MAINMENU    110
#define IDR_EXMENU      111
#define IDR_KEYS        120
#define IDI_MAIN        130
#define IDB_LOGO        131
#define IDC_POINTER     132
#define IDC_BASE        1000
/* Expands to 1001, the number just below IDC_LIST. */
#define IDC_NAME        (IDC_BASE + 1)
#define IDC_LIST        1002
#define IDM_OPEN        40001
#define IDM_SAVE        40002
#define IDM_EXIT        40003
#define IDS_TITLE       2001
#define IDS_HELLO       2002
/* The outer parentheses keep the sum whole inside a larger expression: MAKE_ID(2, 3) * 2 is 10,
   not 8. */
#define MAKE_ID(a, b)   ((a) + (b))
#define MARGIN          7
#define IDC_ASM1        1101
#define IDC_ASM2        1102
