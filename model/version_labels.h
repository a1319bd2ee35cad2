#pragma once

#include <QString>

// Names shown to users for a version stamp such as "AC1015". Unlisted stamps
// are returned as they are; DxfVersionLabel gives "----" for an empty result.
void DwgVersionLabel(const QString& stamp, QString& label);
void DxfVersionLabel(const QString& stamp, QString& label);
