#pragma once

#include <QString>

// The session bus stands in for the running object table: a CAD program that
// answers to a ProgID owns the well-known bus name made from it here.
//
// The rule: "org.korvale.ProgId." followed by the ProgID's dot-separated
// elements, each escaped on its own. An ASCII letter or digit stays as it is;
// every other character (underscore included), and a digit at the start of an
// element, is written as "_" and two upper-case hex digits per byte of its
// UTF-8 form; an empty element is written as "_". So "BricscadApp.AcadApplication"
// owns "org.korvale.ProgId.BricscadApp.AcadApplication", "Gcad.Application.23"
// owns "org.korvale.ProgId.Gcad.Application._323" and "ZWCAD.Application_2025"
// owns "org.korvale.ProgId.ZWCAD.Application_5F2025". Different ProgIDs never
// share a name. Empty when the name would be longer than the bus allows.
QString ProgIdToBusName(const QString& progId);

// The interface every automation object's members are called on, and the
// error a busy program answers with ("busy, retry later").
inline const QString kAutomationInterface = QStringLiteral("org.korvale.Automation");
inline const QString kBusyErrorName = QStringLiteral("org.korvale.Automation.Error.Busy");
// The path of the application object under the bus name.
inline const QString kApplicationPath = QStringLiteral("/Application");
