/*
 * A Shell whose every call does nothing, for runs in which no desktop should be touched.
 */
#include "shell.h"

namespace velano {
namespace {

class NullShell final : public Shell {
public:
    void prepareWindow(QWidget &, ShellWindowKind) override {}
    void hidePanels() override {}
    void showPanels() override {}
    void setPointerHidden(bool) override {}
};

} // namespace

std::unique_ptr<Shell> makeNullShell()
{
    return std::make_unique<NullShell>();
}

} // namespace velano
