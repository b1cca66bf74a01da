/*
 * Defines the destructor, which has nothing of its own to release.
 */
#include "books/ui/CorvellaChildFrame.h"

CCorvellaChildFrame::~CCorvellaChildFrame() = default;
