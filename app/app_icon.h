#pragma once

#include <QIcon>

// Korvale's icon, drawn from its SVG at the sizes desktops ask for.
QIcon KorvaleIcon();
