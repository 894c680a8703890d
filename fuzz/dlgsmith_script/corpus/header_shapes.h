// IDC_STATIC is named here only in a comment.
#ifndef RES_H
#define RES_H
#define IDD_MAIN 101
/*
#define IDC_LOCAL 1005
*/
#define IDC_A 1001 /* the name field:
                      kept for the old dialog */
#if 0
#define IDC_OFF 1
#elif defined(RC_INVOKED)
#define IDC_ON \
    (1000 + \
     2)
#else
#define IDC_ELSE 3
#endif
#ifdef _DEBUG
#define IDC_DEBUG_ONLY 1002
#endif
#ifndef IDC_STATIC
#define IDC_STATIC (-1)
#endif
#define MAKE(x) ((x) + 1)
#endif // RES_H
