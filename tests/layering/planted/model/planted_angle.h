#pragma once

// A model header that reaches up into render in angle brackets: the layering
// check must refuse it.
#include <render/view.h>
