// The Pick command (bottom-menu item 8): asks for a drive and opens its
// directory tree, which shows the chosen directory in the active pane. The
// main loop's item 8 (PickCommand) runs it.
#pragma once

namespace core {

void PickFromTree();

} // namespace core
