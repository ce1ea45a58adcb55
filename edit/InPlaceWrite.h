#pragma once
// Writing an edit into the file as it stands: only the bytes of the header region that
// change, all within one page, by one write (a kill either lands before it or after it),
// synced, then read back; a read-back that differs puts the old bytes back.

#include "edit/EditPlan.h"
#include "edit/EditTarget.h"

// Throws TEditError with the reason.
void WriteInPlace(const TEditTarget& target, const TEditPlan& plan);
