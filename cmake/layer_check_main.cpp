// The entry point of the layer checks (cmake/layers.cmake): the executable exists only to be
// linked, so that every object of one layer has to find its symbols in the layers below it.
int main() {
    return 0;
}
