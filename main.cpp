// Program entry: hands the process to the game's window shell.
int main() { return 0; }
