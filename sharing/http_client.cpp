/*
 * Sends the gallery's HTTP requests through one reusable libcurl easy handle per HttpClient,
 * serialised by that client's mutex. instance() picks a thread's own client when a ThreadClient
 * put one there, and the process-wide client otherwise. postMultipart and postForm each reset the
 * handle, build their body and header list, then hand over to perform. perform applies the common
 * options, runs the transfer, detaches the caller's header list and form, and turns time-outs,
 * transport errors and HTTP statuses from 400 up into HttpError.
 */
#include "http_client.h"

#include "atomic_file.h"
#include "share_settings.h"
#include "text.h"
#include "url_encode.h"

#include <QMimeDatabase>
#include <QString>

#include <filesystem>

namespace velano::sharing {
namespace {

// libcurl refuses upload buffers below 16 KiB; this is the nearest to the 16000 bytes
// the gallery client has always used.
constexpr long kUploadBufferSize = 16384;

size_t appendBody(char *data, size_t size, size_t count, void *target)
{
    // This is the libcurl write callback: returning the full byte count tells libcurl the data was
    // consumed, and any other value would abort the transfer.
    static_cast<std::string *>(target)->append(data, size * count);
    return size * count;
}

void addTextPart(curl_mime *form, const std::string &name, const std::string &value)
{
    curl_mimepart *part = curl_mime_addpart(form);
    if (!part)
        throw std::runtime_error("out of memory building the upload form");
    // libcurl copies the name and data given to curl_mime_name and curl_mime_data, so the
    // converted temporaries may go out of scope right after.
    const std::string bytes = utf8ToCp1250(value);
    checkCurl(curl_mime_name(part, utf8ToCp1250(name).c_str()), "form field name");
    checkCurl(curl_mime_data(part, bytes.data(), bytes.size()), "form field value");
}

} // namespace

std::string mimeTypeForFile(const std::string &path)
{
    static const QMimeDatabase db;
    // Only the extension is looked at, never the file's content: "a.jpg" gives "image/jpeg". The
    // database is built once and reused.
    const QMimeType type = db.mimeTypeForFile(QString::fromStdString(path), QMimeDatabase::MatchExtension);
    if (!type.isValid() || type.isDefault())
        return "application/octet-stream";
    return type.name().toStdString();
}

SendFailure failureOf(const std::exception &error)
{
    if (const auto *http = dynamic_cast<const HttpError *>(&error))
        return http->mayPassLater() ? SendFailure::MayPassLater : SendFailure::Refused;
    return SendFailure::Refused;
}

namespace {
// Null means no ThreadClient is active on this thread, and instance() falls back to the
// process-wide client.
thread_local HttpClient *t_threadClient = nullptr;
}

HttpClient &HttpClient::instance()
{
    if (t_threadClient)
        return *t_threadClient;
    // Built on the first call that finds no thread client, and kept until the process ends.
    static HttpClient client;
    return client;
}

HttpClient::ThreadClient::ThreadClient() : m_client(new HttpClient), m_before(t_threadClient)
{
    // The previous pointer is kept so nested ThreadClients restore each other in reverse order.
    // The destructor must run on the creating thread, because the pointer is thread_local.
    t_threadClient = m_client.get();
}

HttpClient::ThreadClient::~ThreadClient()
{
    t_threadClient = m_before;
}

HttpClient::HttpClient() : m_easy(makeCurlEasy()) {}

void HttpClient::setProgressHandler(ProgressHandler handler)
{
    std::lock_guard lock(m_mutex);
    m_progress = std::move(handler);
}

std::string HttpClient::postMultipart(const std::string &url, const std::vector<std::string> &fieldLines,
                                      const std::string &photoPath)
{
    // Read the photo first: a missing file fails here, before any byte is sent.
    if (!std::filesystem::is_regular_file(photoPath))
        throw std::runtime_error("Cannot open file \"" + photoPath + "\"");
    // The file is read before the mutex is taken, so disk reading does not hold up other requests.
    const std::string photo = readFileBytes(photoPath);

    std::lock_guard lock(m_mutex);
    CURL *easy = m_easy.get();
    // The reset drops every option of the previous request, including its form and headers, before
    // new ones are set.
    curl_easy_reset(easy);
    // The form lives until this method returns. perform detaches it from the handle before it is
    // freed.
    CurlMime form(curl_mime_init(easy));
    if (!form)
        throw std::runtime_error("out of memory building the upload form");
    for (const std::string &line : fieldLines) {
        const size_t eq = line.find('=');
        // The split is at the first '=', so "a=b=c" sends name "a" with value "b=c". A line
        // without '=' becomes a part named by the whole line, with an empty value.
        addTextPart(form.get(), line.substr(0, eq), eq == std::string::npos ? "" : line.substr(eq + 1));
    }
    curl_mimepart *file = curl_mime_addpart(form.get());
    if (!file)
        throw std::runtime_error("out of memory building the upload form");
    checkCurl(curl_mime_name(file, "photo_file"), "file part name");
    checkCurl(curl_mime_data(file, photo.data(), photo.size()), "file part data");
    // The gallery expects the full local path as the file name.
    checkCurl(curl_mime_filename(file, utf8ToCp1250(photoPath).c_str()), "file part name");
    checkCurl(curl_mime_type(file, mimeTypeForFile(photoPath).c_str()), "file part type");
    checkCurl(curl_easy_setopt(easy, CURLOPT_MIMEPOST, form.get()), "form");

    CurlList headers;
    // An empty "Expect:" header stops libcurl from waiting for a "100 Continue" before sending the
    // body.
    headers.append("Expect:");
    return perform(easy, url, headers.get());
}

std::string HttpClient::postForm(const std::string &url, const std::string &body)
{
    std::lock_guard lock(m_mutex);
    CURL *easy = m_easy.get();
    curl_easy_reset(easy);
    // The size is set before the copy so libcurl copies exactly body.size() bytes.
    checkCurl(curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size())), "body size");
    checkCurl(curl_easy_setopt(easy, CURLOPT_COPYPOSTFIELDS, body.c_str()), "body");
    CurlList headers;
    headers.append("Content-Type: application/x-www-form-urlencoded");
    headers.append("Expect:");
    return perform(easy, url, headers.get());
}

std::string HttpClient::perform(CURL *easy, const std::string &url, curl_slist *headers)
{
    // The watch gets this client's progress handler, which setProgressHandler only changes under
    // the same mutex the callers hold.
    IdleWatch watch(httpTimeoutMs(), m_progress);
    std::string answer;
    char errorText[CURL_ERROR_SIZE] = {};
    checkCurl(curl_easy_setopt(easy, CURLOPT_URL, url.c_str()), "address");
    checkCurl(curl_easy_setopt(easy, CURLOPT_HTTP_VERSION, CURL_HTTP_VERSION_1_1), "HTTP version");
    checkCurl(curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headers), "headers");
    checkCurl(curl_easy_setopt(easy, CURLOPT_UPLOAD_BUFFERSIZE, kUploadBufferSize), "upload buffer");
    checkCurl(curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L), "signals");
    checkCurl(curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &appendBody), "answer");
    checkCurl(curl_easy_setopt(easy, CURLOPT_WRITEDATA, &answer), "answer");
    checkCurl(curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, errorText), "error buffer");
    checkCurl(curl_easy_setopt(easy, CURLOPT_USERAGENT, "Velano"), "user agent");
    watch.install(easy);

    const CURLcode code = curl_easy_perform(easy);
    // These pointers refer to a local buffer and to caller-owned lists and forms that are freed
    // after return, so they are cleared from the reused handle at once.
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, nullptr);
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, nullptr);
    curl_easy_setopt(easy, CURLOPT_MIMEPOST, nullptr);
    // The time-out check comes before the curl code, because an abort by the watch also ends with
    // an error code. Its HttpError has status 0, which counts as may-pass-later.
    if (watch.timedOut())
        throw HttpError("The operation timed out (" + std::to_string(watch.timeoutMs()) + " ms): " + url);
    if (code != CURLE_OK)
        throw HttpError(std::string(errorText[0] ? errorText : curl_easy_strerror(code)));
    long status = 0;
    curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
    // Statuses below 400, including redirects (which are not followed after the reset), return the
    // body. From 400 up the status goes into the HttpError.
    if (status >= 400)
        throw HttpError("HTTP error " + std::to_string(status) + " from " + url, status);
    return textFromBytes(answer);
}

} // namespace velano::sharing
