#define M
#define M1M1
#define M1M1