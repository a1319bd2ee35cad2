/*
 * Supplies no window raiser: the factory returns null, which callers must expect.
 */
#include "cad/window_raise.h"

std::unique_ptr<WindowRaiser> MakeX11WindowRaiser() { return nullptr; }
