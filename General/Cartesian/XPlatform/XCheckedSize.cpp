/*
 * Raises the error thrown by the checked size arithmetic.
 */
#include "XCheckedSize.h"

#include "XException.h"

void ThrowSizeTooLarge()
{
	throw XExceptionWithString("the image is too large for the available memory");
}
