/*
 * Runs a blocking exchange or host lookup through BlockingWait on the thread that must keep
 * drawing. Each wrapper returns a closure that asks the wait whether it applies to the calling
 * thread; if not, the inner function is called directly, otherwise the view's start and end
 * notices bracket the wait. The closures hold `wait` by reference and `view` as a plain pointer,
 * so both must outlive them; a null view only skips the notices.
 */
#include "app/window/WaitingExchange.h"

#include "platform/BlockingWait.h"

#include <algorithm>
#include <cctype>

namespace vx {

namespace {

constexpr std::size_t kShownCommandLength = 60;
constexpr std::string_view kPasswordDvar = "rcon_password";

std::string lowered(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return text;
}

} // namespace

std::string exchangeActivityText(const std::string &command)
{
    std::string shown = command;
    // Lowering keeps the byte count, so an offset found in the lowered copy fits `shown` too.
    const std::size_t dvar = lowered(shown).find(kPasswordDvar);
    if (dvar != std::string::npos)
        shown.resize(dvar + kPasswordDvar.size());
    // One line, and not the whole of a long one.
    std::replace_if(shown.begin(), shown.end(), [](unsigned char c) { return c < 0x20; }, ' ');
    if (shown.size() > kShownCommandLength) {
        // Cut before a character, never inside one.
        std::size_t cut = kShownCommandLength;
        // If a two-byte character fills bytes 59 and 60, byte 60 is a continuation byte and the
        // cut moves back to 59.
        while (cut > 0 && (static_cast<unsigned char>(shown[cut]) & 0xC0) == 0x80)
            --cut;
        shown.resize(cut);
    }
    return "Sending " + shown + "…";
}

RConExchange waitingExchange(RConExchange inner, BlockingWait &wait, ExchangeActivityView *view)
{
    return [inner = std::move(inner), &wait, view](const std::string &host, std::int64_t port,
                                                   const std::string &password, const std::string &command,
                                                   ResendClass resend) {
        if (!wait.waitsHere())
            return inner(host, port, password, command, resend);
        if (view)
            view->exchangeStarted(exchangeActivityText(command));
        // This stands as the answer when the wait returns without running the job.
        RConReply reply{RConResultError, kClosingText};
        wait.runAndWait([&] { reply = inner(host, port, password, command, resend); });
        if (view)
            view->exchangeEnded();
        return reply;
    };
}

HostResolver waitingResolver(HostResolver inner, BlockingWait &wait, ExchangeActivityView *view)
{
    return [inner = std::move(inner), &wait, view](const std::string &host) {
        if (!wait.waitsHere() || isAddressLiteral(host))
            return inner(host);
        if (view)
            view->exchangeStarted("Looking up " + host + "…");
        ResolvedHost resolved{{}, kClosingText};
        wait.runAndWait([&] { resolved = inner(host); });
        if (view)
            view->exchangeEnded();
        return resolved;
    };
}

} // namespace vx
