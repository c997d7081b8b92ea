// A small shared library for the loader tests to load.
extern "C" int LoaderTestImageFunction()
{
	return 7;
}
