// The e-mail capture add-in's connection object, which Outlook makes when
// it loads the add-in "Mailsnap.Connect". It starts the one MailsnapMain of
// the Outlook run when there is a window to follow, and ends it at
// disconnection. Owns the host-call bookkeeping that every handler of the
// add-in opens. Outlook's thread only.
#pragma once

#include <memory>

#include "addin-shared/host_calls.h"
#include "platform/office/add_in_connection.h"

class MailsnapMain;

class Connect : public platform::office::AddInConnection {
 public:
  Connect();
  ~Connect() override;

  void OnConnection(std::shared_ptr<platform::outlook::Application> application,
                    platform::office::ConnectMode ConnectMode,
                    std::shared_ptr<platform::office::AddInInst> AddInInst,
                    platform::office::Custom& custom) override;
  void OnDisconnection(platform::office::RemoveMode RemoveMode, platform::office::Custom& custom) override;
  void OnAddInsUpdate(platform::office::Custom& custom) override;
  void OnStartupComplete(platform::office::Custom& custom) override;
  void OnBeginShutdown(platform::office::Custom& custom) override;

 private:
  // Declared first: it outlives the main object and what it retires.
  HostCalls calls_;
  std::unique_ptr<MailsnapMain> mMailsnapMain;
};
