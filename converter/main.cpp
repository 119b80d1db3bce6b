// The conversion program. Until conversions are built it ends at once.
int main() { return 0; }
