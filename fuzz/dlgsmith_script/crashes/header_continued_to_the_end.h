/* Defines two names, the second's value continued by backslashes up to the end. */
#define IDD_MAIN 101
#define IDC_A \
    (1000 + \
