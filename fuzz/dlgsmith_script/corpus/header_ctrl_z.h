#define IDD_MAIN 101
#define IDC_NAME 1001#define IDC_X 2
