#include "admin_form.h"

#include <stdexcept>

namespace velano::admin {

AdminForm::AdminForm(AdminUi &ui) : m_ui(ui) {}

void AdminForm::formCreate(const std::string &) { throw std::logic_error("not implemented yet"); }
void AdminForm::formActivate() { throw std::logic_error("not implemented yet"); }
bool AdminForm::saveSettings() { throw std::logic_error("not implemented yet"); }
void AdminForm::formClose() { throw std::logic_error("not implemented yet"); }
void AdminForm::pageChanged(const std::string &) { throw std::logic_error("not implemented yet"); }
void AdminForm::resetSendCounters() { throw std::logic_error("not implemented yet"); }
void AdminForm::resetPrintedCount() { throw std::logic_error("not implemented yet"); }
int AdminForm::helpTopic(const std::string &) const { throw std::logic_error("not implemented yet"); }
void AdminForm::showHelp(const std::string &) { throw std::logic_error("not implemented yet"); }
std::string AdminForm::product() const { return m_mirror ? "Velano" : "Tomsel"; }
std::string AdminForm::controlFor(const CatalogueEntry &) const { throw std::logic_error("not implemented yet"); }
std::string AdminForm::valueOf(const std::string &) const { throw std::logic_error("not implemented yet"); }
void AdminForm::setValue(const std::string &, const std::string &) { throw std::logic_error("not implemented yet"); }
void AdminForm::loadSettings() { throw std::logic_error("not implemented yet"); }
std::string AdminForm::message(const std::string &, const std::string &) const { throw std::logic_error("not implemented yet"); }
bool AdminForm::ask(const std::string &, const std::string &) { throw std::logic_error("not implemented yet"); }
void AdminForm::tell(const std::string &, const std::string &) { throw std::logic_error("not implemented yet"); }

} // namespace velano::admin
