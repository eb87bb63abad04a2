#pragma once

#include <QString>

namespace vx::test {

// The private directory the test run owns; every VILMORIX_* folder override
// points below it, so no test ever touches the real home folder.
QString runRoot();

// A fresh, empty directory below runRoot() for one test.
QString freshDir(const QString& name);

// Folder holding the small stand-in programs built from tests/helpers.
QString helperDir();

} // namespace vx::test
