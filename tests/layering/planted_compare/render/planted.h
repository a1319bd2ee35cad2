#pragma once

// A render header that reaches up into the comparison: the layering check must refuse it.
#include "compare/drawing_compare.h"
