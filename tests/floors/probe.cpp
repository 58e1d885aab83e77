// Links one floor's library and nothing else; see CMakeLists.txt.
int main() {
    return 0;
}
