#pragma once

#include <functional>
#include <string>

#include "client/ui/dialogs/dialog.hpp"

namespace quorvel {

/// The community rules. The only way out is to agree to them, which the server must accept.
class RulesDialog final : public Dialog {
public:
    /// Installs the handler behind the rules check.
    static void Init();
    /// Does nothing, and drops the continuation, while one is open.
    static void ShowRules(StackRef stack, const std::string& changedString, std::function<void()> cont);

    RulesDialog(StackRef stack, std::string changedString, std::function<void()> cont);

    engine::LabelRef MainLabel;
    engine::ButtonRef AcceptBtn;

private:
    void Build() override;
    void Close() override {}
    void Accept();

    std::string _changedString;
    std::function<void()> _cont;
};

}  // namespace quorvel
