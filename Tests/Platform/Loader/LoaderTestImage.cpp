// A small shared library for the loader tests to load.
extern "C" __attribute__((visibility("default"))) int LoaderTestImageFunction()
{
	return 7;
}
