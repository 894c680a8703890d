/* Defines three numbers, the first joined to its name by a line continuation. */
#define IDC_A \
    1001
#define IDC_Bâ 1002
#define IDC_C 1003
