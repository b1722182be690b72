#include "comsupportui/ComponentStreamService.h"

namespace {

IKRComponentStreamService* gInstalled = nullptr;

} // namespace

IKRComponentStreamService* KRGetComponentStreamService() { return gInstalled; }

IKRComponentStreamService* KRSetComponentStreamService(IKRComponentStreamService* service)
{
    IKRComponentStreamService* before = gInstalled;
    gInstalled = service;
    return before;
}
