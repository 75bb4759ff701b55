#include "mailcapture/connect.h"

#include "addin-shared/open_windows.h"
#include "mailcapture/host_entry.h"
#include "mailcapture/mailsnap_main.h"
#include "platform/outlook/application.h"

namespace outlook = platform::outlook;
namespace office = platform::office;

Connect::Connect() = default;
Connect::~Connect() = default;

void Connect::OnConnection(std::shared_ptr<outlook::Application> application, office::ConnectMode /*ConnectMode*/,
                           std::shared_ptr<office::AddInInst> AddInInst, office::Custom& /*custom*/) {
  EnterFromHost(calls_, [&] {
    // Outlook started without a window (by another program, say): nothing
    // to follow, and no log is touched. Windows that cannot be counted may
    // well be open, and are followed.
    if (application == nullptr || KnownToShowNoWindow(*application)) return;
    if (!mMailsnapMain) mMailsnapMain = std::make_unique<MailsnapMain>(calls_);
    std::string progID;
    try {
      progID = AddInInst->ProgId();
    } catch (...) {
    }
    mMailsnapMain->Initialize(progID, application);
  });
}

// Also after the add-in ended itself when the last explorer closed: the
// second Terminate changes nothing.
void Connect::OnDisconnection(office::RemoveMode /*RemoveMode*/, office::Custom& /*custom*/) {
  EnterFromHost(calls_, [&] {
    if (!mMailsnapMain) return;
    mMailsnapMain->Terminate();
    calls_.Retire(std::move(mMailsnapMain));
  });
}

void Connect::OnAddInsUpdate(office::Custom& /*custom*/) {}
void Connect::OnStartupComplete(office::Custom& /*custom*/) {}
void Connect::OnBeginShutdown(office::Custom& /*custom*/) {}
