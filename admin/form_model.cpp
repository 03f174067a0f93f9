/*
 * Keeps the settings window's controls in a map keyed by name, while a separate list records the
 * order in which each name was first added. Lookups of an unknown name throw std::out_of_range.
 */
#include "form_model.h"

#include <stdexcept>

namespace velano::admin {

ControlState &FormModel::add(const std::string &name)
{
    // A repeated name keeps its state and its first position in the order.
    auto [it, inserted] = m_controls.try_emplace(name);
    if (inserted)
        m_order.push_back(name);
    return it->second;
}

ControlState &FormModel::at(const std::string &name)
{
    auto it = m_controls.find(name);
    if (it == m_controls.end())
        throw std::out_of_range("no control named " + name);
    return it->second;
}

const ControlState &FormModel::at(const std::string &name) const
{
    auto it = m_controls.find(name);
    if (it == m_controls.end())
        throw std::out_of_range("no control named " + name);
    return it->second;
}

bool FormModel::has(const std::string &name) const
{
    return m_controls.count(name) > 0;
}

} // namespace velano::admin
