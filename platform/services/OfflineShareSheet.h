#pragma once

#include "platform/services/ShareSheet.h"

// A share sheet where the platform has none: a share goes nowhere.
class OfflineShareSheet : public ShareSheet {
public:
    void Share(const ShareRequest&) override {}
};
