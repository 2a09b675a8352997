// An empty program: linked with one library whole, it shows that the library needs nothing
// from the libraries above it.
int main() {
    return 0;
}
