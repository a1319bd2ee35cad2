#pragma once

// A model header that reaches up into app by a relative path: the layering
// check must refuse it.
#include "../app/main_window.h"
