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

void AppContext::listArrivedFile()
{
    const QString problem = ProcessFile();
    if (!problem.isEmpty())
        showMessage(problem);
}

AppContext &app()
{
    return *theApp;
}
