#pragma once

// The comparison reaches down into render and model, as it may.
#include "model/drawing_model.h"
#include "render/view.h"
