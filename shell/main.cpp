// The program's entry point; the foundation arrives next.
int main() { return 0; }
