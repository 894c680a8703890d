/*
 * Defines the compiler-wide message lists, the error list constructed with kZmlErrorLimit.
 */
#include "zml/errors.h"

CErrorList g_zmlErrors(kZmlErrorLimit);
CErrorStringList g_zmlErrorStrings;
