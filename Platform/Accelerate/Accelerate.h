// The platform's accelerated maths framework, as far as the filters use it.
#pragma once

#include "vDSP.h"
#include "vForce.h"
