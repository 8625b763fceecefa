// Placeholder entry point until the terminal host and the application land.
int main() { return 0; }
