// The Pick command (bottom-menu item 8): asks for a drive and opens its
// directory tree, which shows the chosen directory in the active pane.
#pragma once

namespace core {

void PickCommand();

} // namespace core
