#include "benchsupport.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>

#include <algorithm>
#include <chrono>
#include <ctime>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace corvina::bench {

namespace {

using Words = std::initializer_list<QStringView>;

class NameMaker
{
public:
    explicit NameMaker(std::uint32_t seed) : m_random(seed) {}

    QString next()
    {
        const int kind = int(m_random.bounded(100));
        if (kind < 18)
            return camera();
        if (kind < 33)
            return song();
        if (kind < 45)
            return koreanSong();
        if (kind < 60)
            return document();
        if (kind < 75)
            return koreanDocument();
        if (kind < 85)
            return video();
        if (kind < 93)
            return software();
        return misc();
    }

private:
    QString pick(Words words)
    {
        return words.begin()[m_random.bounded(int(words.size()))].toString();
    }
    QString number(int bound, int width = 0)
    {
        return QStringLiteral("%1").arg(m_random.bounded(bound), width, 10, QLatin1Char('0'));
    }

    QString camera()
    {
        switch (m_random.bounded(3)) {
        case 0:
            return u"IMG_" + number(10000, 4) + pick({u".JPG", u".jpg", u".HEIC"});
        case 1:
            return u"DSC" + number(100000, 5) + u".JPG";
        default:
            return u"2023" + number(12, 2) + number(28, 2) + u'_' + number(240000, 6) +
                   pick({u".jpg", u".mp4"});
        }
    }
    QString song()
    {
        return pick({u"Adele", u"Coldplay", u"Queen", u"ABBA", u"Arcade Fire", u"Radiohead",
                     u"The Beatles", u"Norah Jones", u"Daft Punk"}) +
               u" - " +
               pick({u"Hello", u"Yellow", u"Love Song", u"Track 01", u"Track 12", u"Intro",
                     u"Bohemian Rhapsody", u"Dancing Queen", u"Creep", u"Get Lucky"}) +
               pick({u".mp3", u".mp3", u".MP3", u".flac", u".m4a", u".ogg"});
    }
    QString koreanSong()
    {
        const QString series = u"노래 모음 " + number(20, 2);
        const QString track = u"Track " + number(20, 2);
        return pick({u"아이유", u"성시경", u"김광석", u"박효신", u"이문세", u"자우림",
                     u"볼빨간사춘기", u"Various Artists"}) +
               u" - " +
               pick({u"사랑 노래", u"봄 노래", u"이별", u"밤편지", u"좋은 날", u"서른 즈음에",
                     series, u"가을 아침", track}) +
               pick({u".mp3", u".mp3", u".MP3", u".wma", u".flac"});
    }
    QString document()
    {
        return pick({u"report", u"Report", u"budget", u"Meeting", u"minutes", u"invoice", u"abc",
                     u"archive", u"accounts", u"summary", u"Plan"}) +
               pick({u"_", u" ", u"-"}) +
               pick({u"final", u"draft", u"v2", u"Q3", u"2022", u"2023", u"sales", u"REPORT"}) +
               pick({u".docx", u".pdf", u".xlsx", u".pptx", u".txt", u".DOC"});
    }
    QString koreanDocument()
    {
        return pick({u"보고서", u"회의록", u"발표 자료", u"견적서", u"기획안", u"주간 보고",
                     u"업무 일지"}) +
               u" 20" + number(25, 2) + u"년 " + QString::number(1 + m_random.bounded(12)) + u"월" +
               pick({u"", u" (최종)", u" (수정본)", u"_최종", u" 사본"}) +
               pick({u".hwp", u".hwp", u".docx", u".pdf", u".xlsx"});
    }
    QString video()
    {
        if (m_random.bounded(2) == 0)
            return u"강의 " + number(30) + u"강" + pick({u".mp4", u".avi", u".mkv"});
        return pick({u"The.Matrix", u"Inception", u"Parasite", u"Arrival", u"Up"}) + u'.' +
               QString::number(1990 + m_random.bounded(34)) + pick({u".1080p", u".720p", u""}) +
               pick({u".mkv", u".avi", u".mp4", u".smi"});
    }
    QString software()
    {
        return pick({u"setup_", u"driver-", u"backup_", u"Installer ", u"patch"}) + number(100) +
               u'.' + number(10) + pick({u".exe", u".zip", u".tar.gz", u".msi", u".7z", u".iso"});
    }
    QString misc()
    {
        return pick({u"a1c", u"abc", u"arc", u"readme", u"노래방 목록", u"desktop", u"Thumbs",
                     u"메모", u"할 일"}) +
               pick({u".txt", u".log", u".ini", u".db", u".xlsx", u""});
    }

    QRandomGenerator m_random;
};

QString withRunningNumber(const QString &name, int n)
{
    const qsizetype dot = name.lastIndexOf(u'.');
    const QString tag = u'_' + QString::number(n);
    if (dot <= 0)
        return name + tag;
    return name.left(dot) + tag + name.mid(dot);
}

double threadCpuUs()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) * 1e6 + double(ts.tv_nsec) / 1e3;
}

} // namespace

QStringList generateFileNames(int count, std::uint32_t seed, bool unique)
{
    NameMaker maker(seed);
    QStringList names;
    names.reserve(count);
    for (int i = 0; i < count; ++i)
        names.append(unique ? withRunningNumber(maker.next(), i) : maker.next());
    return names;
}

bool createEmptyFiles(const QString &folder, const QStringList &names)
{
    const QByteArray base = QFile::encodeName(folder) + '/';
    for (const QString &name : names) {
        const QByteArray path = base + QFile::encodeName(name);
        const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (fd < 0)
            return false;
        ::close(fd);
    }
    return true;
}

qint64 plainListing(const QString &folder)
{
    DIR *dir = ::opendir(QFile::encodeName(folder).constData());
    if (!dir)
        return -1;
    const int dirFd = ::dirfd(dir);
    qint64 files = 0;
    qint64 bytes = 0;
    while (const dirent *entry = ::readdir(dir)) {
        struct stat st
        {};
        if (::fstatat(dirFd, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode)) {
            ++files;
            bytes += st.st_size;
        }
    }
    ::closedir(dir);
    return bytes >= 0 ? files : -1;
}

Timing timeOnce(const std::function<void()> &work)
{
    const double cpuStart = threadCpuUs();
    const auto wallStart = std::chrono::steady_clock::now();
    work();
    const auto wallEnd = std::chrono::steady_clock::now();
    const double cpuEnd = threadCpuUs();
    return {std::chrono::duration<double, std::micro>(wallEnd - wallStart).count(),
            cpuEnd - cpuStart};
}

void TimingSeries::add(const Timing &timing)
{
    m_wall.push_back(timing.wallUs);
    m_cpu.push_back(timing.cpuUs);
}

Timing TimingSeries::median() const
{
    return {bench::median(m_wall), bench::median(m_cpu)};
}

Timing medianTiming(int rounds, const std::function<void()> &work)
{
    TimingSeries series;
    for (int round = 0; round < rounds; ++round)
        series.add(timeOnce(work));
    return series.median();
}

double median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const size_t mid = values.size() / 2;
    return values.size() % 2 ? values[mid] : (values[mid - 1] + values[mid]) / 2;
}

QByteArray padded(const QString &text, int columns)
{
    int width = 0;
    for (QChar c : text)
        width += c.unicode() >= 0x1100 ? 2 : 1;
    return text.toUtf8() + QByteArray(qMax(0, columns - width), ' ');
}

int intArgument(const QStringList &arguments, int index, int fallback)
{
    if (arguments.size() <= index)
        return fallback;
    bool ok = false;
    const int value = arguments.at(index).toInt(&ok);
    return ok && value > 0 ? value : fallback;
}

QString makeFolderOfFiles(const QString &parent, const QString &name, int count, std::uint32_t seed,
                          qint64 &createdMs)
{
    const QString folder = parent + u'/' + name;
    if (!QDir().mkpath(folder)) {
        std::fprintf(stderr, "cannot make a folder in %s\n", qPrintable(parent));
        return {};
    }
    QElapsedTimer creation;
    creation.start();
    if (!createEmptyFiles(folder, generateFileNames(count, seed, true))) {
        std::fprintf(stderr, "cannot create the files in %s\n", qPrintable(folder));
        return {};
    }
    createdMs = creation.elapsed();
    return folder;
}

} // namespace corvina::bench
