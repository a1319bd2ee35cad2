#pragma once

// Includes the layering check lets pass: Qt, the C++ library and the system,
// a header beside this one, and the model's own layer and the layers below it
// however they are written.
#include <QString>
#include <QtCore/QByteArray>
#include <sys/stat.h>
#include <vector>

#include "planted.h"
#include "../model/planted.h"
#include "../platform/code_page.h"
#include "model/drawing_model.h"
#include "platform/code_page.h"
#include <platform/code_page.h>
