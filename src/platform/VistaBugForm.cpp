#include "platform/VistaBugForm.h"

namespace vx {

void TVistaBugForm::FixForm(QWidget* /*form*/) { }

} // namespace vx
