#include "AppContext.h"

namespace {

AppContext *theApp = nullptr;

} // namespace

AppContext::AppContext()
{
    Q_ASSERT(!theApp);
    theApp = this;
}

AppContext::~AppContext()
{
    theApp = nullptr;
}

AppContext &app()
{
    return *theApp;
}
