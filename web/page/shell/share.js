// A link handed on: the system's share sheet where there is one (and sheet says to use it),
// else the clipboard. Says how it went: "shared" (also when the player closed the sheet),
// "copied", or "failed" (neither could take it: the caller offers the link to copy by hand).
// text: words to send with the link ("" for none), before it on the clipboard.
export async function shareLink(navigator, { title, url, text = "", sheet = true }) {
    if (sheet && navigator.share) {
        try {
            await navigator.share({ title, url, ...(text ? { text } : {}) });
            return "shared";
        } catch (error) {
            if (error.name === "AbortError") {
                return "shared";
            }
        }
    }
    try {
        await navigator.clipboard.writeText(text ? `${text}\n${url}` : url);
        return "copied";
    } catch {
        return "failed";
    }
}
