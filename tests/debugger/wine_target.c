/* The program that zdbg.exe debugs in the wine64 smoke test: hit() runs
   five times; the exit code is 42 plus 0+1+2+3+4. */
volatile int counter;

__attribute__((noinline)) void hit(int i) { counter += i; }

int main(void) {
  for (int i = 0; i < 5; ++i) hit(i);
  return 42 + counter;
}
