<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US" sourcelanguage="ko_KR">
<context>
    <name>BrowserTexts</name>
    <message>
        <source>대상: %1,  파일수: %2 개</source>
        <translation>Target: %1,  files: %2</translation>
    </message>
    <message>
        <source>파일명</source>
        <translation>File name</translation>
    </message>
    <message>
        <source>크기</source>
        <translation>Size</translation>
    </message>
    <message>
        <source>설명</source>
        <translation>Comment</translation>
    </message>
    <message>
        <source>디렉토리</source>
        <translation>Folder</translation>
    </message>
    <message>
        <source>소유자</source>
        <translation>Owner</translation>
    </message>
    <message>
        <source>소유자 IP</source>
        <translation>Owner IP</translation>
    </message>
    <message>
        <source>비밀번호</source>
        <translation>Password</translation>
    </message>
</context>
<context>
    <name>BusTexts</name>
    <message>
        <source>알 수 없는 요청입니다: %1</source>
        <translation>Unknown request: %1</translation>
    </message>
    <message>
        <source>알 수 없는 컴퓨터입니다: %1</source>
        <translation>Unknown computer: %1</translation>
    </message>
    <message>
        <source>이 이름의 컴퓨터가 여럿입니다(%1). 주소로 지정하세요: %2</source>
        <translation>Several computers have this name (%1). Give the address instead: %2</translation>
    </message>
    <message>
        <source>검색할 수 없는 검색어입니다.</source>
        <translation>This search pattern cannot be searched for.</translation>
    </message>
    <message>
        <source>IPv4 주소가 아닙니다: %1</source>
        <translation>Not an IPv4 address: %1</translation>
    </message>
    <message>
        <source>절대 경로를 주세요: %1</source>
        <translation>Give an absolute path: %1</translation>
    </message>
    <message>
        <source>받을 폴더를 정확히 지정하세요</source>
        <translation>Please give the download folder correctly</translation>
    </message>
    <message>
        <source>알 수 없는 선택 사항입니다: %1</source>
        <translation>Unknown option: %1</translation>
    </message>
    <message>
        <source>목록에 없는 파일입니다: %1</source>
        <translation>Not a file of the list: %1</translation>
    </message>
    <message>
        <source>목록에 없는 폴더입니다: %1</source>
        <translation>Not a folder of the list: %1</translation>
    </message>
    <message>
        <source>비밀번호가 필요한 파일입니다: %1</source>
        <translation>This file needs a password: %1</translation>
    </message>
    <message>
        <source>비밀번호가 필요한 파일이 있습니다: %1</source>
        <translation>Some files need a password: %1</translation>
    </message>
    <message>
        <source>비밀번호가 일치하지 않습니다.</source>
        <translation>The password does not match.</translation>
    </message>
    <message>
        <source>이미 &apos;%1&apos;님의 &quot;%2&quot;파일은
다운로드 목록에 있습니다.</source>
        <translation>The file &quot;%2&quot; of %1 is
already in the download list.</translation>
    </message>
    <message>
        <source>다운로드 목록의 다른 파일이 이미 같은 곳에 저장됩니다:
%1</source>
        <translation>Another file of the download list is already saved to the same place:
%1</translation>
    </message>
    <message>
        <source>이미 있는 파일이라 받지 않습니다: %1</source>
        <translation>Not fetched, the file is already here: %1</translation>
    </message>
    <message>
        <source>이 컴퓨터의 파일 이름이 될 수 없어 받지 않습니다: %1</source>
        <translation>Not fetched, the name cannot be a file name on this computer: %1</translation>
    </message>
    <message>
        <source>다운로드 목록에 없는 항목입니다: %1</source>
        <translation>Not an entry of the download list: %1</translation>
    </message>
    <message>
        <source>그런 파일이나 폴더가 없습니다: %1</source>
        <translation>No such file or folder: %1</translation>
    </message>
    <message>
        <source>이미 공유하고 있습니다: %1</source>
        <translation>Already shared: %1</translation>
    </message>
    <message>
        <source>&apos;;&apos; 이나 제어 문자가 든 이름은 공유할 수 없습니다: %1</source>
        <translation>A name with &apos;;&apos; or a control character cannot be shared: %1</translation>
    </message>
    <message>
        <source>공유하고 있지 않습니다: %1</source>
        <translation>Not shared: %1</translation>
    </message>
    <message>
        <source>설정 파일에 저장할 수 없어 이번 실행에서만 이 네트워크에서 공유합니다.</source>
        <translation>The settings file cannot be saved: sharing on this network for this run only.</translation>
    </message>
    <message>
        <source>설정 파일에 저장할 수 없어 이번 실행에서만 적용합니다.</source>
        <translation>The settings file cannot be saved: the choice holds for this run only.</translation>
    </message>
    <message>
        <source>이 이름은 여럿입니다. 경로로 지정하세요: %1</source>
        <translation>Several files have this name. Give its path: %1</translation>
    </message>
    <message>
        <source>기록이 한 번에 보내기에는 너무 많습니다: RecordPage로 나누어 읽으세요</source>
        <translation>Too many records for one reply: read them page by page with RecordPage</translation>
    </message>
    <message>
        <source>선택 사항 %1 은(는) 참/거짓(D-Bus 형 b)으로 줍니다.</source>
        <translation>The option %1 is given as a truth (D-Bus type b).</translation>
    </message>
    <message>
        <source>선택 사항 %1 은(는) 문자열(D-Bus 형 s)로 줍니다.</source>
        <translation>The option %1 is given as a string (D-Bus type s).</translation>
    </message>
    <message>
        <source>이 컴퓨터는 Corvina 채널을 쓰지 않습니다(신원이나 채널의 포트가 없습니다).</source>
        <translation>This computer does not use the Corvina channel (it has no identity or no channel port).</translation>
    </message>
</context>
<context>
    <name>CliParser</name>
    <message>
        <source>알림이 들린 컴퓨터들</source>
        <translation>The computers heard</translation>
    </message>
    <message>
        <source>ls 컴퓨터 [폴더]</source>
        <translation>ls COMPUTER [FOLDER]</translation>
    </message>
    <message>
        <source>한 컴퓨터의 공개 파일 목록</source>
        <translation>The shared files of one computer</translation>
    </message>
    <message>
        <source>컴퓨터는 이름이나 주소로 줍니다. 폴더를 주면 그 폴더의 파일만 보여 줍니다(Z:\share\ 또는 /share/). &apos;경로&apos; 열이 get에 줄 경로입니다.</source>
        <translation>The computer is given by its name or address. With a folder only that folder&apos;s files are shown (Z:\share\ or /share/). The column &apos;Path&apos; is the path to give to get.</translation>
    </message>
    <message>
        <source>search 검색어</source>
        <translation>search PATTERN</translation>
    </message>
    <message>
        <source>모든 컴퓨터의 공개 파일 검색</source>
        <translation>Searches the shared files of every computer</translation>
    </message>
    <message>
        <source>창의 검색과 같은 규칙으로 찾습니다(*, ?, &apos;,&apos;로 여럿).</source>
        <translation>Searches by the rules of the window&apos;s search (*, ?, several separated by &apos;,&apos;).</translation>
    </message>
    <message>
        <source>파일(경로가 &apos;\&apos;나 &apos;/&apos;로 끝나면 폴더)을 받습니다</source>
        <translation>Fetches files (a path ending in &apos;\&apos; or &apos;/&apos; is a folder)</translation>
    </message>
    <message>
        <source>다운로드 목록(항목마다 ID)</source>
        <translation>The download list (an ID for each entry)</translation>
    </message>
    <message>
        <source>대기, 중지, 실패한 항목을 다시 받습니다(ID가 없으면 모두)</source>
        <translation>Fetches waiting, stopped and failed entries again (every one without IDs)</translation>
    </message>
    <message>
        <source>stop [ID...]</source>
        <translation>stop [ID...]</translation>
    </message>
    <message>
        <source>항목을 멈춥니다(ID가 없으면 모두)</source>
        <translation>Stops entries (every one without IDs)</translation>
    </message>
    <message>
        <source>remove ID...</source>
        <translation>remove ID...</translation>
    </message>
    <message>
        <source>항목을 목록에서 지웁니다(받는 중인 것은 먼저 stop)</source>
        <translation>Removes entries from the list (stop one under way first)</translation>
    </message>
    <message>
        <source>전송이 끝난 항목을 목록에서 지웁니다</source>
        <translation>Removes the complete entries from the list</translation>
    </message>
    <message>
        <source>share list | share add 경로 [--comment 설명] [--password] | share remove 경로 | share comment 경로 설명 | share password 경로</source>
        <translation>share list | share add PATH [--comment TEXT] [--password] | share remove PATH | share comment PATH TEXT | share password PATH</translation>
    </message>
    <message>
        <source>공유 목록과 공유 설정</source>
        <translation>The shares and their settings</translation>
    </message>
    <message>
        <source>check [주소]</source>
        <translation>check [ADDRESS]</translation>
    </message>
    <message>
        <source>네트워크 점검, 또는 한 컴퓨터에 닿는지</source>
        <translation>The network check, or whether one computer can be reached</translation>
    </message>
    <message>
        <source>network [allow | everywhere on|off]</source>
        <translation>network [allow | everywhere on|off]</translation>
    </message>
    <message>
        <source>지금 네트워크와 여기서 공유하는지</source>
        <translation>The present network, and whether this computer shares there</translation>
    </message>
    <message>
        <source>allow: 지금 네트워크에서 공유합니다(기억합니다).
everywhere on|off: 모든 네트워크에서 공유할지 정합니다.</source>
        <translation>allow: shares on the present network (remembered).
everywhere on|off: whether to share on every network.</translation>
    </message>
    <message>
        <source>ping 컴퓨터</source>
        <translation>ping COMPUTER</translation>
    </message>
    <message>
        <source>한 컴퓨터에 Ping을 보냅니다(창의 Ping과 같게)</source>
        <translation>Pings one computer (as the window&apos;s ping does)</translation>
    </message>
    <message>
        <source>실행 중인 corvina의 이름, 주소, 받을 폴더...</source>
        <translation>The name, address, download folder... of the running corvina</translation>
    </message>
    <message>
        <source>실행 중인 corvina를 끝냅니다</source>
        <translation>Ends the running corvina</translation>
    </message>
    <message>
        <source>사용법: corvina-cli %1</source>
        <translation>Usage: corvina-cli %1</translation>
    </message>
    <message>
        <source>사용법: corvina-cli [--json | --plain [--no-header]] 명령 [인자...]
실행 중인 corvina(창 또는 &apos;corvina --headless&apos;)에 세션 버스로 명령합니다. 실행 중인 것이 없으면 &apos;corvina --headless&apos;를 시작합니다(설치된 경우).

명령:
</source>
        <translation>Usage: corvina-cli [--json | --plain [--no-header]] COMMAND [ARGUMENTS...]
Commands the running corvina (its window or &apos;corvina --headless&apos;) over the session bus. When none runs, &apos;corvina --headless&apos; is started (where it is installed).

Commands:
</translation>
    </message>
    <message>
        <source>알 수 없는 옵션입니다: %1</source>
        <translation>Unknown option: %1</translation>
    </message>
    <message>
        <source>알 수 없는 명령입니다: %1</source>
        <translation>Unknown command: %1</translation>
    </message>
    <message>
        <source>명령을 주세요. &apos;corvina-cli --help&apos;로 명령들을 봅니다.</source>
        <translation>Give a command. &apos;corvina-cli --help&apos; lists the commands.</translation>
    </message>
    <message>
        <source>--json 은 --plain, --no-header 와 함께 쓰지 않습니다.</source>
        <translation>--json does not go with --plain or --no-header.</translation>
    </message>
    <message>
        <source>ID는 &apos;corvina-cli downloads&apos;가 보여 주는 수입니다: %1</source>
        <translation>An ID is a number that &apos;corvina-cli downloads&apos; shows: %1</translation>
    </message>
    <message>
        <source>--to, --resume, --no-clobber 는 get 명령에만 씁니다.</source>
        <translation>--to, --resume and --no-clobber are for the get command only.</translation>
    </message>
    <message>
        <source>--resume 과 --no-clobber 는 함께 쓰지 않습니다.</source>
        <translation>--resume does not go with --no-clobber.</translation>
    </message>
    <message>
        <source>--comment 는 share add 명령에만 씁니다.</source>
        <translation>--comment is for the share add command only.</translation>
    </message>
    <message>
        <source>--password 는 get 과 share add 명령에만 씁니다.</source>
        <translation>--password is for the get and share add commands only.</translation>
    </message>
    <message>
        <source>--to 에 받을 폴더를 주세요.</source>
        <translation>Give the download folder after --to.</translation>
    </message>
    <message>
        <source>start [ID...] [--over]</source>
        <translation>start [ID...] [--over]</translation>
    </message>
    <message>
        <source>이 목록이 받다 만 파일은 이어받습니다.
  --over  처음부터 다시 받습니다
시작할 수 없는 항목은 그 까닭(토큰)과 함께 알리고 1로 끝납니다.</source>
        <translation>A part this list wrote is continued.
  --over  fetch from the start again
An entry that cannot start is told with its reason (a token), and the exit code is 1.</translation>
    </message>
    <message>
        <source>--over 는 start 명령에만 씁니다.</source>
        <translation>--over is only for the start command.</translation>
    </message>
    <message>
        <source>share password 는 새 비밀번호를 터미널에서 묻습니다(빈 줄: 없앰). 스크립트는 --password-file 파일 또는 --password-stdin 으로 줍니다.</source>
        <translation>share password asks for the new password on a terminal (an empty line removes it). A script gives it with --password-file FILE or --password-stdin.</translation>
    </message>
    <message>
        <source>--password, --password-file, --password-stdin 은 get, share add, share password 명령에만 씁니다.</source>
        <translation>--password, --password-file and --password-stdin are only for get, share add and share password.</translation>
    </message>
    <message>
        <source>--password, --password-file, --password-stdin 중 하나만 씁니다.</source>
        <translation>Use only one of --password, --password-file and --password-stdin.</translation>
    </message>
    <message>
        <source>--password-file 에 비밀번호 파일을 주세요.</source>
        <translation>Give --password-file a password file.</translation>
    </message>
    <message>
        <source>get 컴퓨터 경로... [--to 폴더] [--resume] [--no-clobber] [--detach] [--password | --password-file 파일 | --password-stdin]</source>
        <translation>get COMPUTER PATH... [--to FOLDER] [--resume] [--no-clobber] [--detach] [--password | --password-file FILE | --password-stdin]</translation>
    </message>
    <message>
        <source>경로는 소유자의 경로(Z:\srv\a.doc), 유닉스 경로(/srv/a.doc), 또는 목록에서 하나뿐인 파일 이름입니다. 폴더는 하위 폴더까지 받습니다.
  --to 폴더     받을 폴더(기본: 지금 폴더)
  --resume      있는 파일은 이어받습니다
  --no-clobber  있는 파일은 받지 않습니다
  --detach      대기열에 넣고 항목 ID만 출력합니다(따라가지 않음)
  --password    비밀번호를 먼저 묻습니다(터미널에서만)
  --password-file 파일  파일의 첫 줄이 비밀번호입니다
  --password-stdin      표준 입력의 한 줄이 비밀번호입니다
터미널이 없으면 비밀번호를 묻지 않습니다: 보호된 파일은 그 까닭과 함께 받지 못합니다.
모든 파일이 온전히 도착해야 0으로 끝나고, 받지 못한 파일은 그 까닭과 함께 알립니다. 터미널이면 표준 오류에 진행 상황을 보여 줍니다.</source>
        <translation>A path is the owner&apos;s (Z:\srv\a.doc), a Unix path (/srv/a.doc), or a file name only one file of the list has. A folder comes with its subfolders.
  --to FOLDER   the download folder (default: the current folder)
  --resume      continues files that are here already
  --no-clobber  leaves files that are here already alone
  --detach      queues and prints the entries&apos; IDs only (does not follow them)
  --password    asks for the password first (on a terminal only)
  --password-file FILE  the file&apos;s first line is the password
  --password-stdin      one line of the standard input is the password
Without a terminal no password is asked for: a protected file fails with its reason.
Exits 0 only when every file arrived whole, and tells why of each one that did not. On a terminal the progress shows on the standard error.</translation>
    </message>
    <message>
        <source>--detach 는 get 명령에만 씁니다.</source>
        <translation>--detach is only for the get command.</translation>
    </message>
    <message>
        <source>
&apos;corvina-cli help 명령&apos; 또는 &apos;corvina-cli 명령 --help&apos;로 한 명령을 자세히 봅니다.

옵션:
  --json         표 대신 JSON으로 출력합니다(키와 값은 corvina-cli(1))
  --plain        표를 탭으로 나누고 줄을 맞추지 않습니다(스크립트용)
  --no-header    표의 머리줄을 빼고 출력합니다
  --timeout 초   corvina가 한 번 답하기를 기다리는 가장 긴 시간(기본 60)
  -h, --help     이 도움말
  -v, --version  버전

끝남 코드: 0 성공, 1 실패(받지 못한 파일, 거절), 2 잘못된 명령,
3 실행 중인 corvina 없음(또는 도중에 끝남), 4 컴퓨터가 답하지 않음,
5 세션 버스 없음, 6 알 수 없는 컴퓨터, 7 corvina가 제때 답하지 않음,
130 Ctrl-C.
</source>
        <translation>
&apos;corvina-cli help COMMAND&apos; or &apos;corvina-cli COMMAND --help&apos; shows one command in full.

Options:
  --json         prints JSON instead of a table (keys and values: corvina-cli(1))
  --plain        prints tables tab-separated, without padding (for scripts)
  --no-header    leaves out the tables&apos; header line
  --timeout SEC  the longest wait for one answer of corvina (default 60)
  -h, --help     this help
  -v, --version  the version

Exit codes: 0 success, 1 failure (a file not fetched, a refusal), 2 a wrong command,
3 no corvina runs (or it ended meanwhile), 4 the computer does not answer,
5 no session bus, 6 an unknown computer, 7 corvina did not answer in time,
130 Ctrl-C.
</translation>
    </message>
    <message>
        <source>옵션 %1 에 값을 주세요.</source>
        <translation>Give the option %1 its value.</translation>
    </message>
    <message>
        <source>--timeout 에는 1에서 %1 사이의 초를 주세요: %2</source>
        <translation>--timeout takes seconds from 1 to %1: %2</translation>
    </message>
    <message>
        <source>trust forget|clear|strict 컴퓨터</source>
        <translation>trust forget|clear|strict COMPUTER</translation>
    </message>
    <message>
        <source>한 컴퓨터의 고정된 신원을 잊거나(바뀐 신원을 받아들임), 채널이 없을 때 암호화 없이 받을지 정합니다</source>
        <translation>Forgets a computer&apos;s pinned identity (accepts a changed one), or sets whether its files may come unencrypted when its channel cannot be reached</translation>
    </message>
    <message>
        <source>forget: 그 컴퓨터에서 확인 코드를 보고 같을 때만 쓰세요. 다음에 그 컴퓨터가 증명하는 신원이 새로 고정됩니다.
clear: 그 컴퓨터의 채널에 닿지 않을 때 파일을 예전 방식(암호화 없음)으로 받습니다.
strict: 다시 채널로만 받습니다(처음부터 그렇습니다).</source>
        <translation>forget: use it only once the verification code on that computer is the same. The identity it proves next is pinned anew.
clear: files of that computer come the older way (unencrypted) when its channel cannot be reached.
strict: files come over the channel only again (as from the start).</translation>
    </message>
</context>
<context>
    <name>CliProgress</name>
    <message>
        <source>%1 남음</source>
        <translation>%1 left</translation>
    </message>
</context>
<context>
    <name>CliTable</name>
    <message>
        <source>예</source>
        <translation>Yes</translation>
    </message>
    <message>
        <source>아니요</source>
        <translation>No</translation>
    </message>
</context>
<context>
    <name>CommandLine</name>
    <message>
        <source>작업 그룹을 읽을 Samba 설정 파일입니다 (기본값: /etc/samba/smb.conf).</source>
        <translation>The Samba configuration file the workgroup is read from (default: /etc/samba/smb.conf).</translation>
    </message>
    <message>
        <source>파일</source>
        <translation>File</translation>
    </message>
    <message>
        <source>이 컴퓨터의 IP 주소를 직접 지정합니다.</source>
        <translation>Sets this computer&apos;s IP address.</translation>
    </message>
    <message>
        <source>창 없이 실행합니다(화면이 필요 없습니다). corvina-cli로 다룹니다.</source>
        <translation>Runs without windows (no display needed); driven by corvina-cli.</translation>
    </message>
    <message>
        <source>창을 띄우지 않고 트레이에서(트레이가 없으면 최소화해서) 시작합니다.</source>
        <translation>Starts in the tray without a window (minimized where there is no tray).</translation>
    </message>
    <message>
        <source>같은 LAN의 컴퓨터들과 파일을 공유하고, 검색하고, 받고, 1:1 채팅을 합니다.</source>
        <translation>Shares, searches and fetches files with the computers of the same LAN, and chats one-to-one.</translation>
    </message>
</context>
<context>
    <name>CommonTexts</name>
    <message>
        <source>전체</source>
        <translation>All</translation>
    </message>
</context>
<context>
    <name>CoreTexts</name>
    <message>
        <source>컴퓨터에 할당된 IP가 없습니다.</source>
        <translation>This computer has no IP address.</translation>
    </message>
    <message>
        <source>통신 환경을 설정할 수 없습니다</source>
        <translation>The network connection cannot be set up</translation>
    </message>
    <message>
        <source>통신오류: 통신 메시지를 받을 수 없습니다.</source>
        <translation>Network error: messages cannot be received.</translation>
    </message>
    <message>
        <source>공유 설정 파일을 읽을 수 없어, 이번 실행에서 바꾼 공유는 저장되지 않습니다: %1</source>
        <translation>The share settings file cannot be read; changes to the shares in this run are not saved: %1</translation>
    </message>
    <message>
        <source>공유 설정을 저장할 수 없습니다: %1</source>
        <translation>The share settings cannot be saved: %1</translation>
    </message>
    <message>
        <source>이 컴퓨터에 LAN 주소가 없습니다. 네트워크에 연결되면 다시 알립니다.</source>
        <translation>This computer has no LAN address. It announces itself again once it is connected.</translation>
    </message>
    <message>
        <source>이 컴퓨터의 주소가 바뀌었습니다: %1</source>
        <translation>This computer&apos;s address changed: %1</translation>
    </message>
    <message>
        <source>Samba 설정 파일을 읽을 수 없어 공유를 가져오지 못했습니다: %1</source>
        <translation>The Samba configuration file cannot be read; no shares were imported: %1</translation>
    </message>
    <message>
        <source>이 네트워크에서 공유합니다: %1</source>
        <translation>Sharing on this network: %1</translation>
    </message>
    <message>
        <source>처음 보는 네트워크라 이 컴퓨터를 알리지도, 공유하지도 않습니다: %1</source>
        <translation>A network never seen before: this computer neither announces itself nor shares here: %1</translation>
    </message>
    <message>
        <source>다운로드 목록 파일을 읽을 수 없어 빈 목록으로 시작합니다. 읽지 못한 파일은 그대로 두었습니다: %1</source>
        <translation>The download list file cannot be read: starting with an empty list. The file that could not be read was kept: %1</translation>
    </message>
    <message>
        <source>다운로드 목록 파일을 읽을 수 없어 빈 목록으로 시작합니다. 그 파일을 옮길 수도 없어 이번 실행의 다운로드 목록은 저장되지 않습니다: %1</source>
        <translation>The download list file cannot be read: starting with an empty list. It cannot be moved aside either, so the download list of this run is not saved: %1</translation>
    </message>
    <message>
        <source>다운로드 목록을 저장할 수 없습니다: %1</source>
        <translation>The download list cannot be saved: %1</translation>
    </message>
    <message numerus="yes">
        <source>다운로드 목록의 항목 %n개를 읽을 수 없어 빼고 시작합니다. 원래 파일의 사본: %1</source>
        <translation>
            <numerusform>%n entry of the download list could not be read and was left out. A copy of the file as it was: %1</numerusform>
            <numerusform>%n entries of the download list could not be read and were left out. A copy of the file as it was: %1</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>총 %n 개의 폴더를 추가하였습니다.</source>
        <translation>
            <numerusform>%n folder was added.</numerusform>
            <numerusform>%n folders were added.</numerusform>
        </translation>
    </message>
    <message>
        <source>이 컴퓨터의 신원 파일을 읽을 수 없어 새 신원을 만들었습니다(예전 파일은 &apos;.broken&apos;을 붙여 두었습니다: %1). 이 컴퓨터를 알던 컴퓨터에는 신원이 바뀐 것으로 보입니다. 새 확인 코드: %2</source>
        <translation>This computer&apos;s identity files could not be read, so a new identity was made (the old files were kept with &apos;.broken&apos; added: %1). Computers that knew this one will see its identity changed. New verification code: %2</translation>
    </message>
    <message>
        <source>이 컴퓨터의 신원을 만들 수 없습니다: %1</source>
        <translation>This computer&apos;s identity cannot be made: %1</translation>
    </message>
    <message>
        <source>%1(%2)의 신원이 바뀌었습니다: 예전 확인 코드 %3, 지금 %4. 다른 컴퓨터가 이 컴퓨터인 척하는 것일 수 있어 Corvina 채널을 쓰지 않습니다. 그 컴퓨터에서 코드를 확인했으면 &apos;corvina-cli trust forget %1&apos; 또는 컴퓨터 목록의 메뉴로 새 신원을 받아들이세요.</source>
        <translation>The identity of %1 (%2) changed: verification code %3 before, %4 now. Another computer may be posing as it, so the Corvina channel is not used. Once you compared the code on that computer, accept the new identity with &apos;corvina-cli trust forget %1&apos; or the computer&apos;s menu.</translation>
    </message>
</context>
<context>
    <name>Corvina</name>
    <message>
        <source>창 없이 실행 중인 corvina(corvina --headless)가 이미 있어 창을 띄울 수 없습니다. 창으로 쓰려면 먼저 그것을 끝내세요: %1</source>
        <translation>A corvina without windows (corvina --headless) runs already, so no window can open. To use the window, end that one first: %1</translation>
    </message>
</context>
<context>
    <name>DownloadPicker</name>
    <message>
        <source>파일의 접근권한 암호: </source>
        <translation>The file&apos;s password: </translation>
    </message>
    <message>
        <source>비밀번호가 일치하지 않습니다.</source>
        <translation>The password does not match.</translation>
    </message>
    <message>
        <source>비공개 파일</source>
        <translation>Protected file</translation>
    </message>
    <message>
        <source>이미 &apos;%1&apos;님의 &quot;%2&quot;파일은
다운로드 목록에 있습니다.</source>
        <translation>The file &quot;%2&quot; of %1 is
already in the download list.</translation>
    </message>
    <message>
        <source>다운로드 목록의 다른 파일이 이미 같은 곳에 저장됩니다:
%1</source>
        <translation>Another file of the download list is already saved to the same place:
%1</translation>
    </message>
    <message>
        <source>%1님의 &quot;%2&quot;</source>
        <translation>&quot;%2&quot; of %1</translation>
    </message>
    <message>
        <source>계속 진행할까요?</source>
        <translation>Go on?</translation>
    </message>
    <message>
        <source>다운받을 파일이 하나도 없습니다</source>
        <translation>There is no file to fetch</translation>
    </message>
</context>
<context>
    <name>DownloadTexts</name>
    <message>
        <source>응답없음</source>
        <translation>No answer</translation>
    </message>
    <message>
        <source>요청파일없음</source>
        <translation>No such file</translation>
    </message>
    <message>
        <source>파일서버없음</source>
        <translation>No file server</translation>
    </message>
    <message>
        <source>파일서버바쁨</source>
        <translation>File server busy</translation>
    </message>
    <message>
        <source>연결실패</source>
        <translation>Connection failed</translation>
    </message>
    <message>
        <source>전송지연</source>
        <translation>Transfer timed out</translation>
    </message>
    <message>
        <source>파일생성에러</source>
        <translation>Cannot create file</translation>
    </message>
    <message>
        <source>전송끊김</source>
        <translation>Transfer broken</translation>
    </message>
    <message>
        <source>내부소켓오류</source>
        <translation>Internal socket error</translation>
    </message>
    <message>
        <source>파일쓰기에러</source>
        <translation>Cannot write file</translation>
    </message>
    <message>
        <source>기존파일이더큼</source>
        <translation>Local file is longer</translation>
    </message>
    <message>
        <source>비밀번호필요</source>
        <translation>Password needed</translation>
    </message>
    <message>
        <source>접속중</source>
        <translation>Connecting</translation>
    </message>
    <message>
        <source>전송중</source>
        <translation>Receiving</translation>
    </message>
    <message>
        <source>전송완료</source>
        <translation>Complete</translation>
    </message>
    <message>
        <source>중지됨</source>
        <translation>Stopped</translation>
    </message>
    <message>
        <source>원본 파일명</source>
        <translation>File name</translation>
    </message>
    <message>
        <source>크기</source>
        <translation>Size</translation>
    </message>
    <message>
        <source>받은량</source>
        <translation>Received</translation>
    </message>
    <message>
        <source>진행</source>
        <translation>Progress</translation>
    </message>
    <message>
        <source>상태</source>
        <translation>Status</translation>
    </message>
    <message>
        <source>저장 위치</source>
        <translation>Saved to</translation>
    </message>
    <message>
        <source>소유자</source>
        <translation>Owner</translation>
    </message>
    <message>
        <source>소유자 IP</source>
        <translation>Owner IP</translation>
    </message>
    <message>
        <source>원본 위치</source>
        <translation>Source folder</translation>
    </message>
    <message>
        <source>다운방식</source>
        <translation>Mode</translation>
    </message>
    <message>
        <source>저장위치거부</source>
        <translation>Save location refused</translation>
    </message>
    <message>
        <source>받은파일변경</source>
        <translation>Local file changed</translation>
    </message>
    <message>
        <source>검증실패</source>
        <translation>Not verified</translation>
    </message>
    <message>
        <source>신원바뀜</source>
        <translation>Identity changed</translation>
    </message>
    <message>
        <source>채널연결안됨</source>
        <translation>No channel</translation>
    </message>
</context>
<context>
    <name>FileServer</name>
    <message>
        <source>통신오류: 데이터 소켓핸들을 얻을 수 없습니다.</source>
        <translation>Network error: no data socket.</translation>
    </message>
    <message>
        <source>통신오류: 데이터 바인딩을 못했습니다.</source>
        <translation>Network error: the data socket cannot be bound.</translation>
    </message>
    <message>
        <source>통신오류: 데이터를 받을 수 없습니다.</source>
        <translation>Network error: no data can be received.</translation>
    </message>
    <message>
        <source>통신오류: 대기시간 초과입니다.</source>
        <translation>Network error: the wait timed out.</translation>
    </message>
    <message>
        <source>통신오류: 데이타를 전송할 수 없는 상태입니다.</source>
        <translation>Network error: the data cannot be sent.</translation>
    </message>
    <message>
        <source>로컬의 파일 &apos;%1&apos;를 사용할 수 없습니다.</source>
        <translation>The local file &apos;%1&apos; cannot be used.</translation>
    </message>
    <message>
        <source>로컬의 파일 &apos;%1&apos;를 읽을 수 없습니다.</source>
        <translation>The local file &apos;%1&apos; cannot be read.</translation>
    </message>
</context>
<context>
    <name>FurtherAddressTexts</name>
    <message>
        <source>주소 형식이 올바르지 않습니다 (예: 10.2.0.15 또는 10.2.0.0/16)</source>
        <translation>Not an address (for instance 10.2.0.15 or 10.2.0.0/16)</translation>
    </message>
    <message>
        <source>/16보다 넓은 네트워크에는 방송을 보낼 수 없습니다. /16 이하로 나누어 넣으세요</source>
        <translation>No broadcast can go to a network wider than /16. Enter it as networks of /16 or narrower</translation>
    </message>
    <message>
        <source>/31 네트워크에는 방송 주소가 없습니다</source>
        <translation>A /31 network has no broadcast address</translation>
    </message>
    <message>
        <source>보낼 수 없는 주소입니다 (0, 루프백, 멀티캐스트, 예약 주소)</source>
        <translation>An address nothing can be sent to (0, loopback, multicast, reserved)</translation>
    </message>
    <message>
        <source>이미 목록에 있습니다</source>
        <translation>Already in the list</translation>
    </message>
    <message>
        <source>추가 주소는 %1개까지 넣을 수 있습니다.</source>
        <translation>Up to %1 further addresses can be entered.</translation>
    </message>
    <message>
        <source>이 컴퓨터의 주소입니다</source>
        <translation>This computer&apos;s own address</translation>
    </message>
    <message>
        <source>이 컴퓨터의 네트워크 안이라 방송이 이미 닿습니다</source>
        <translation>Inside this computer&apos;s network: the broadcast reaches it already</translation>
    </message>
    <message>
        <source>설정 파일을 읽을 수 없어 추가 주소를 쓰지 않습니다: %1</source>
        <translation>The settings file cannot be read; no further addresses are used: %1</translation>
    </message>
    <message>
        <source>설정 파일의 추가 주소 가운데 쓸 수 없는 것을 건너뜁니다: %1</source>
        <translation>Further addresses of the settings file that cannot be used are skipped: %1</translation>
    </message>
    <message>
        <source>추가 주소를 설정 파일에 저장할 수 없습니다. 이번 실행에만 쓰입니다: %1</source>
        <translation>The further addresses cannot be saved to the settings file; they are used for this run only: %1</translation>
    </message>
</context>
<context>
    <name>Headless</name>
    <message>
        <source>이미 실행 중입니다.</source>
        <translation>Already running.</translation>
    </message>
    <message>
        <source>처음 보는 네트워크라 이 컴퓨터를 알리지도, 공유하지도 않습니다: %1. 이 네트워크에서 공유하려면 &apos;corvina-cli network allow&apos;.</source>
        <translation>A network never seen before: this computer neither announces itself nor shares here: %1. To share on this network: &apos;corvina-cli network allow&apos;.</translation>
    </message>
    <message>
        <source>이 네트워크에서 공유합니다.</source>
        <translation>Sharing on this network.</translation>
    </message>
    <message>
        <source>세션 버스에 연결할 수 없어 corvina-cli로는 다룰 수 없습니다.</source>
        <translation>No session bus: corvina-cli cannot reach this program.</translation>
    </message>
    <message>
        <source>시작했습니다: %1 (%2)</source>
        <translation>Started: %1 (%2)</translation>
    </message>
    <message>
        <source>끝났습니다.</source>
        <translation>Ended.</translation>
    </message>
</context>
<context>
    <name>MessageBoxPrompter</name>
    <message>
        <source>&apos;%1&apos; 폴더가 없습니다. 새로 만드시겠습니까?</source>
        <translation>The folder &apos;%1&apos; does not exist. Create it?</translation>
    </message>
</context>
<context>
    <name>NetworkCheckTexts</name>
    <message>
        <source>정상</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>주의</source>
        <translation>Warning</translation>
    </message>
    <message>
        <source>문제</source>
        <translation>Problem</translation>
    </message>
    <message>
        <source>받는 소켓이 UDP %1 포트에 열려 있고, 이 컴퓨터가 보낸 알림이 되돌아와 들립니다.</source>
        <translation>The receiving socket is open on UDP port %1, and this computer&apos;s own announcement comes back.</translation>
    </message>
    <message>
        <source>받는 소켓은 열려 있지만 이 컴퓨터가 보낸 알림이 되돌아오지 않습니다: 방송을 보내거나 받는 것이 막혀 있습니다.</source>
        <translation>The receiving socket is open, but this computer&apos;s own announcement does not come back: sending or receiving broadcasts is blocked.</translation>
    </message>
    <message>
        <source>방화벽이 UDP %1 포트를 막고 있는지 확인하세요.</source>
        <translation>Check whether a firewall blocks UDP port %1.</translation>
    </message>
    <message>
        <source>UDP %1 포트에서 받을 수 없습니다: 받는 소켓이 닫혀 있습니다.</source>
        <translation>Nothing can be received on UDP port %1: the receiving socket is closed.</translation>
    </message>
    <message>
        <source>같은 포트를 쓰는 다른 프로그램이 있는지 확인하고 프로그램을 다시 시작하세요.</source>
        <translation>Check whether another program uses the same port, and start the program again.</translation>
    </message>
    <message>
        <source>처음 보는 네트워크라 이 컴퓨터를 알리지도, 공유하지도 않습니다: 다른 컴퓨터는 이 컴퓨터를 볼 수 없습니다.</source>
        <translation>A network never seen before: this computer neither announces itself nor shares here, so the other computers cannot see it.</translation>
    </message>
    <message>
        <source>이 네트워크에서 공유하려면 도구 메뉴의 &quot;이 네트워크에서 공유&quot;를 고르세요.</source>
        <translation>To share on this network, choose &quot;Share on this network&quot; in the Tools menu.</translation>
    </message>
    <message>
        <source>이 컴퓨터에 LAN 주소가 없습니다: 네트워크에 연결되기 전에 시작되어 주소가 %1입니다. 다른 컴퓨터는 이 컴퓨터를 볼 수 없습니다.</source>
        <translation>This computer has no LAN address: it started before it was connected and its address is %1. The other computers cannot see it.</translation>
    </message>
    <message>
        <source>네트워크에 연결하세요. 연결되면 프로그램이 몇 초 안에 주소를 스스로 다시 잡습니다(--address로 정한 주소는 바뀌지 않으니, 그때는 프로그램을 다시 시작하세요).</source>
        <translation>Connect to the network. Once connected, the program takes its address again by itself within seconds (an address set with --address does not change: then start the program again).</translation>
    </message>
    <message>
        <source>이 컴퓨터의 주소였던 %1가 더 이상 이 컴퓨터에 없습니다: 네트워크 연결이 바뀌었습니다.</source>
        <translation>%1, this computer&apos;s address, is no longer this computer&apos;s: the network connection changed.</translation>
    </message>
    <message>
        <source>네트워크 연결을 확인하세요. 프로그램이 새 주소를 몇 초 안에 스스로 잡습니다(--address로 정한 주소는 바뀌지 않습니다).</source>
        <translation>Check the network connection. The program takes the new address by itself within seconds (an address set with --address does not change).</translation>
    </message>
    <message>
        <source>컴퓨터 하나의 주소를 넣으세요: %1</source>
        <translation>Enter the address of one computer: %1</translation>
    </message>
    <message>
        <source>이 컴퓨터의 주소입니다: %1</source>
        <translation>This computer&apos;s own address: %1</translation>
    </message>
    <message>
        <source>컴퓨터의 주소가 아니라 네트워크의 주소입니다: %1</source>
        <translation>The address of a network, not of a computer: %1</translation>
    </message>
    <message>
        <source>이 주소로 가는 경로가 없습니다.</source>
        <translation>There is no route to this address.</translation>
    </message>
    <message>
        <source>주소가 맞는지, 이 컴퓨터의 기본 게이트웨이(라우터) 설정이 맞는지 확인하세요.</source>
        <translation>Check the address, and this computer&apos;s default gateway (router).</translation>
    </message>
    <message>
        <source>요청을 보낼 수 없습니다: %1</source>
        <translation>The request cannot be sent: %1</translation>
    </message>
    <message>
        <source>상대 컴퓨터는 켜져 있지만 UDP %1 포트에서 받는 프로그램이 없습니다.</source>
        <translation>The other computer is on, but no program receives on UDP port %1.</translation>
    </message>
    <message>
        <source>상대 컴퓨터에서 프로그램이 실행 중인지 확인하세요. 방화벽이 거절할 때도 이렇게 보입니다.</source>
        <translation>Check that the program runs on the other computer. A firewall that refuses looks like this too.</translation>
    </message>
    <message>
        <source>방화벽이 요청을 거절했습니다: 상대 컴퓨터나 그 사이의 라우터가 이 컴퓨터에서 가는 데이터를 막고 있습니다.</source>
        <translation>A firewall refused the request: the other computer or a router between blocks what this computer sends.</translation>
    </message>
    <message>
        <source>상대 컴퓨터와 라우터의 방화벽에서 UDP %1 포트를 허용하세요.</source>
        <translation>Allow UDP port %1 in the firewalls of the other computer and the routers.</translation>
    </message>
    <message>
        <source>상대 컴퓨터에 닿지 않습니다: 꺼져 있거나 네트워크에 연결되어 있지 않습니다.</source>
        <translation>The other computer cannot be reached: it is off or not connected to the network.</translation>
    </message>
    <message>
        <source>상대 컴퓨터가 켜져 있는지, 주소가 맞는지 확인하세요.</source>
        <translation>Check that the other computer is on and the address is right.</translation>
    </message>
    <message>
        <source>요청이 전달되지 않았습니다: %1</source>
        <translation>The request did not get through: %1</translation>
    </message>
    <message>
        <source>상대의 알림은 들리지만 요청에 답이 없습니다: 상대 컴퓨터가 이 컴퓨터에서 가는 데이터를 막고 있습니다.</source>
        <translation>The other computer&apos;s announcements are heard but the request gets no answer: the other computer blocks what this computer sends.</translation>
    </message>
    <message>
        <source>상대 컴퓨터의 방화벽에서 UDP %1 포트로 들어오는 데이터를 허용하세요.</source>
        <translation>Allow incoming data on UDP port %1 in the other computer&apos;s firewall.</translation>
    </message>
    <message>
        <source>응답이 없습니다: 상대 컴퓨터가 꺼져 있거나, 프로그램이 실행 중이 아니거나, 방화벽이 UDP %1 포트를 막고 있습니다.</source>
        <translation>No answer: the other computer is off, the program does not run there, or a firewall blocks UDP port %1.</translation>
    </message>
    <message>
        <source>상대 컴퓨터가 켜져 있고 프로그램이 실행 중인지, 방화벽 설정을 확인하세요.</source>
        <translation>Check that the other computer is on and the program runs there, and check the firewall settings.</translation>
    </message>
    <message>
        <source>요청에 답이 왔습니다: 양쪽 방향으로 UDP가 통합니다.</source>
        <translation>The request was answered: UDP gets through both ways.</translation>
    </message>
    <message>
        <source>다만 같은 네트워크인데도 최근 1분 동안 상대의 알림이 들리지 않았습니다.</source>
        <translation>But although it is on the same network, its announcements were not heard in the last minute.</translation>
    </message>
    <message>
        <source>상대 컴퓨터의 방화벽이 방송을 막고 있는지 확인하세요.</source>
        <translation>Check whether the other computer&apos;s firewall blocks broadcasts.</translation>
    </message>
    <message>
        <source>다만 최근 1분 동안 상대의 알림이 들리지 않았습니다: 방송이 라우터를 넘지 못합니다.</source>
        <translation>But its announcements were not heard in the last minute: broadcasts do not cross the router.</translation>
    </message>
    <message>
        <source>&apos;추가 주소&apos;에 상대의 주소나 네트워크를 넣고, 상대 컴퓨터에도 이 컴퓨터의 주소를 넣으세요.</source>
        <translation>Enter the other computer&apos;s address or network under &apos;Further addresses&apos;, and this computer&apos;s address on the other computer too.</translation>
    </message>
    <message>
        <source>이 컴퓨터와 같은 네트워크(%1, %2)에 있는 주소입니다.</source>
        <translation>The address is on the same network as this computer (%1, %2).</translation>
    </message>
    <message>
        <source>다른 네트워크의 주소입니다: 라우터를 거쳐 갑니다.</source>
        <translation>The address is on another network: it is reached through a router.</translation>
    </message>
    <message>
        <source>파일서버가 쓰는 TCP 포트 %1를 모두 열 수 있습니다.</source>
        <translation>All the TCP ports %1 of the file servers can be opened.</translation>
    </message>
    <message>
        <source>파일서버가 쓰는 TCP 포트 %1 가운데 이미 쓰이고 있는 포트가 있습니다: %2</source>
        <translation>Some of the TCP ports %1 of the file servers are in use already: %2</translation>
    </message>
    <message>
        <source>파일을 보내는 중이면 프로그램 자신이 쓰는 포트입니다. 아니면 그 포트를 쓰는 다른 프로그램을 끄세요: 그 포트로 받는 상대에게 파일을 보낼 수 없습니다.</source>
        <translation>While files are being sent, these are the program&apos;s own ports. Otherwise end the other program that uses them: no file can be sent to a computer that would receive on such a port.</translation>
    </message>
    <message>
        <source>받는 소켓이 닫혀 있습니다.</source>
        <translation>The receiving socket is closed.</translation>
    </message>
    <message>
        <source>받기 버퍼가 %1입니다: 많은 컴퓨터가 한꺼번에 응답해도 잃지 않습니다.</source>
        <translation>The receive buffer is %1: nothing is lost when many computers answer at once.</translation>
    </message>
    <message>
        <source>받기 버퍼가 %1뿐입니다(필요한 크기 %2 KiB): 많은 컴퓨터가 한꺼번에 응답하면 일부 응답을 잃습니다.</source>
        <translation>The receive buffer is only %1 (%2 KiB are needed): when many computers answer at once, some answers are lost.</translation>
    </message>
    <message>
        <source>시스템의 한도를 올리고 프로그램을 다시 시작하세요: sudo sysctl -w net.core.rmem_max=%1</source>
        <translation>Raise the system&apos;s limit and start the program again: sudo sysctl -w net.core.rmem_max=%1</translation>
    </message>
    <message>
        <source>이 컴퓨터의 주소</source>
        <translation>This computer&apos;s address</translation>
    </message>
    <message>
        <source>추가 주소</source>
        <translation>Further addresses</translation>
    </message>
    <message>
        <source>이 컴퓨터의 받기</source>
        <translation>This computer&apos;s receiving</translation>
    </message>
    <message>
        <source>파일서버 포트</source>
        <translation>File server ports</translation>
    </message>
    <message>
        <source>받기 버퍼</source>
        <translation>Receive buffer</translation>
    </message>
    <message>
        <source>들린 컴퓨터</source>
        <translation>Computer heard</translation>
    </message>
    <message>
        <source>컴퓨터 %1</source>
        <translation>Computer %1</translation>
    </message>
</context>
<context>
    <name>NetworkCheckWindowTexts</name>
    <message>
        <source>%1초 전</source>
        <translation>%1 s ago</translation>
    </message>
</context>
<context>
    <name>PingTexts</name>
    <message>
        <source>응답없음: ICMP 핸들을 생성할 수 없습니다</source>
        <translation>No answer: the ICMP handle cannot be created</translation>
    </message>
    <message>
        <source>NT의 IP를 알 수 없습니다.  NT 주소를 확인하세요.</source>
        <translation>The computer&apos;s IP is unknown.  Check the address.</translation>
    </message>
    <message>
        <source>%1바이트의 데이터를 가진 %2 를 Ping 하는 중:</source>
        <translation>Pinging %2 with %1 bytes of data:</translation>
    </message>
    <message>
        <source>%1 로부터 응답: 바이트=%2, 시간=%3ms, TTL=%4</source>
        <translation>Reply from %1: bytes=%2, time=%3ms, TTL=%4</translation>
    </message>
    <message>
        <source>%1 로부터 응답: Non-recoverable error(11003)</source>
        <translation>Reply from %1: Non-recoverable error(11003)</translation>
    </message>
    <message>
        <source>응답없음: %1</source>
        <translation>No answer: %1</translation>
    </message>
</context>
<context>
    <name>RegistryTexts</name>
    <message>
        <source>공유는 최대 %1개까지 등록할 수 있습니다. 먼저 다른 공유를 해제한 뒤 추가하세요.</source>
        <translation>At most %1 shares can be registered. Unshare another one first, then add this one.</translation>
    </message>
    <message>
        <source>공유 설정 (현재:%1 files %2 items, 최대:%3 items)</source>
        <translation>Shares (now: %1 files %2 items, at most: %3 items)</translation>
    </message>
    <message>
        <source>파일명</source>
        <translation>File name</translation>
    </message>
    <message>
        <source>크기</source>
        <translation>Size</translation>
    </message>
    <message>
        <source>설명</source>
        <translation>Comment</translation>
    </message>
    <message>
        <source>디렉토리</source>
        <translation>Folder</translation>
    </message>
    <message>
        <source>비밀번호</source>
        <translation>Password</translation>
    </message>
</context>
<context>
    <name>SearchTexts</name>
    <message>
        <source>모든 파일(*.*)은 검색할 수 없습니다</source>
        <translation>All files (*.*) cannot be searched for</translation>
    </message>
    <message>
        <source>실제 검색어(%1)가 너무 짧습니다. 2문자 이상을 사용하세요</source>
        <translation>The actual search term (%1) is too short. Use 2 characters or more</translation>
    </message>
</context>
<context>
    <name>SharePropertiesTexts</name>
    <message>
        <source>%1 바이트</source>
        <translation>%1 bytes</translation>
    </message>
    <message>
        <source>알 수 없음</source>
        <translation>Unknown</translation>
    </message>
</context>
<context>
    <name>corvina::BrowsePage</name>
    <message>
        <source>파일이 너무 많아 %1개까지만 보여 줍니다.</source>
        <translation>Too many files: only %1 are shown.</translation>
    </message>
    <message>
        <source>검색어</source>
        <translation>Search</translation>
    </message>
    <message>
        <source>파일명, 파일설명, 파일 소유자의 이름에서 대소문자 구분없이 검색합니다</source>
        <translation>Searches file names, comments and owners&apos; names, ignoring letter case</translation>
    </message>
    <message>
        <source>복수 검색어인 경우는 &apos;,&apos; 문자로 분리해서 입력하세요</source>
        <translation>Separate several search terms with &apos;,&apos;</translation>
    </message>
    <message>
        <source>검색</source>
        <translation>Search</translation>
    </message>
    <message>
        <source>검색을 시작합니다.</source>
        <translation>Starts the search.</translation>
    </message>
    <message>
        <source>받은 파일들이 저장된 파일받기 폴더를 엽니다.</source>
        <translation>Opens the download folder where received files are saved.</translation>
    </message>
    <message>
        <source>다운로드 목록 화면을 보여줍니다.</source>
        <translation>Shows the download list.</translation>
    </message>
    <message>
        <source>다운받기</source>
        <translation>Download</translation>
    </message>
    <message>
        <source>선택한 항목의 파일(들)만 다운받습니다</source>
        <translation>Downloads the selected item&apos;s own files only</translation>
    </message>
    <message>
        <source>다운받기(하위포함)</source>
        <translation>Download (with subfolders)</translation>
    </message>
    <message>
        <source>선택한 항목과 하위 항목(들)의 파일(들)을 다운받습니다</source>
        <translation>Downloads the files of the selected item and everything below it</translation>
    </message>
    <message>
        <source>삭제</source>
        <translation>Delete</translation>
    </message>
    <message>
        <source>선택한 항목과 관련 파일(들)을 삭제합니다</source>
        <translation>Deletes the selected item and its files from the list</translation>
    </message>
    <message>
        <source>선택한 파일 다운받기</source>
        <translation>Download selected files</translation>
    </message>
    <message>
        <source>선택한 파일을 이 컴퓨터로 가져옵니다.</source>
        <translation>Fetches the selected files to this computer.</translation>
    </message>
    <message>
        <source>전체 선택(&amp;A)</source>
        <translation>Select &amp;all</translation>
    </message>
    <message>
        <source>모든 파일을 선택합니다.</source>
        <translation>Selects all files.</translation>
    </message>
    <message>
        <source>선택 반전(&amp;I)</source>
        <translation>&amp;Invert selection</translation>
    </message>
    <message>
        <source>선택하지 않은 파일를 선택하고 선택한 파일을 선택해제합니다.</source>
        <translation>Selects the files not selected and deselects the selected ones.</translation>
    </message>
    <message>
        <source>선택된 파일(들)을 목록에서 삭제합니다.</source>
        <translation>Deletes the selected files from the list.</translation>
    </message>
    <message>
        <source>조건에 맞는 공개된 파일의 목록을 가져오고 있습니다. </source>
        <translation>Fetching the shared files that match. </translation>
    </message>
    <message>
        <source>%1 님의 공개 파일</source>
        <translation>Shared files of %1</translation>
    </message>
    <message>
        <source>공개한 파일의 목록을 가져오고 있습니다. </source>
        <translation>Fetching the list of shared files. </translation>
    </message>
    <message>
        <source>%1초 동안만 기다리세요</source>
        <translation>Please wait %1 seconds</translation>
    </message>
    <message>
        <source>공개한 파일이 하나도 없습니다</source>
        <translation>No files are shared</translation>
    </message>
    <message>
        <source>조건에 맞는 공개된 파일이 없습니다</source>
        <translation>No shared file matches</translation>
    </message>
    <message>
        <source>삭제할 파일(들)을 선택하세요.</source>
        <translation>Select the files to delete.</translation>
    </message>
    <message>
        <source>먼저 다운받을 파일(들)을 리스트에서 선택하세요.</source>
        <translation>First select the files to download in the list.</translation>
    </message>
    <message numerus="yes">
        <source>목록을 받고 있습니다: 지금까지 %n개</source>
        <translation>
            <numerusform>Receiving the list: %n file so far</numerusform>
            <numerusform>Receiving the list: %n files so far</numerusform>
        </translation>
    </message>
    <message>
        <source> (목록을 다 받으면 폴더를 다운받습니다)</source>
        <translation> (the folder is downloaded once the whole list is in)</translation>
    </message>
    <message numerus="yes">
        <source>컴퓨터 %n대</source>
        <translation>
            <numerusform>%n computer</numerusform>
            <numerusform>%n computers</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>corvina::ChatLog</name>
    <message>
        <source>** 상대방이 대화를 중단하였습니다 **</source>
        <translation>** The other side left the conversation **</translation>
    </message>
</context>
<context>
    <name>corvina::ChatRequestDialog</name>
    <message>
        <source>1:1 채팅 신청이 왔습니다</source>
        <translation>A one-to-one chat request</translation>
    </message>
    <message>
        <source>1:1 채팅을 신청하셨습니다</source>
        <translation>asks for a one-to-one chat</translation>
    </message>
    <message>
        <source>신청을 받으시겠습니까?</source>
        <translation>Accept the request?</translation>
    </message>
    <message>
        <source>예</source>
        <translation>Yes</translation>
    </message>
    <message>
        <source>1:1 채팅을 시작합니다.</source>
        <translation>Starts the one-to-one chat.</translation>
    </message>
    <message>
        <source>아니오</source>
        <translation>No</translation>
    </message>
    <message>
        <source>1:1 채팅 신청을 거절합니다.</source>
        <translation>Refuses the chat request.</translation>
    </message>
    <message>
        <source>%1(%2)님께서</source>
        <translation>%1 (%2)</translation>
    </message>
</context>
<context>
    <name>corvina::ChatWaitWindow</name>
    <message>
        <source>상대방의 응답을 기다리고 있습니다</source>
        <translation>Waiting for the other side to answer</translation>
    </message>
    <message>
        <source>잠시만 기다려 주십시오</source>
        <translation>Please wait a moment</translation>
    </message>
    <message>
        <source>1:1 채팅 신청</source>
        <translation>Chat request</translation>
    </message>
    <message>
        <source>취소</source>
        <translation>Cancel</translation>
    </message>
</context>
<context>
    <name>corvina::ChatWindow</name>
    <message>
        <source>1:1 채팅</source>
        <translation>One-to-one chat</translation>
    </message>
    <message>
        <source>채팅 메시지에 채팅 참가자의 이름을 표시합니다</source>
        <translation>Shows the names of the participants in the chat messages</translation>
    </message>
    <message>
        <source>채팅 글자색을 참가자별로 다르게 표시합니다</source>
        <translation>Shows each participant in a colour of their own</translation>
    </message>
    <message>
        <source>채팅 메시지를 지웁니다.</source>
        <translation>Clears the chat messages.</translation>
    </message>
    <message>
        <source>끝내기</source>
        <translation>Leave</translation>
    </message>
    <message>
        <source>상대방이 나갔습니다</source>
        <translation>Your partner has left</translation>
    </message>
    <message>
        <source>1:1 채팅 - %1</source>
        <translation>Chat - %1</translation>
    </message>
</context>
<context>
    <name>corvina::CliRunner</name>
    <message>
        <source>실행 중이던 corvina가 끝났습니다.</source>
        <translation>The running corvina has ended.</translation>
    </message>
    <message>
        <source>세션 버스에 연결할 수 없습니다: %1
corvina-cli는 로그인한 세션에서, 또는 &apos;dbus-run-session&apos; 안에서 씁니다.</source>
        <translation>No session bus can be reached: %1
corvina-cli is used in a login session, or inside &apos;dbus-run-session&apos;.</translation>
    </message>
    <message>
        <source>실행 중인 corvina가 없습니다. 먼저 &apos;corvina --headless&apos;로 (또는 창으로) 시작하세요.</source>
        <translation>No corvina runs. Start one first with &apos;corvina --headless&apos; (or with its window).</translation>
    </message>
    <message>
        <source>작업그룹</source>
        <translation>Workgroup</translation>
    </message>
    <message>
        <source>컴퓨터</source>
        <translation>Computer</translation>
    </message>
    <message>
        <source>주소</source>
        <translation>Address</translation>
    </message>
    <message>
        <source>%1이(가) 답하지 않습니다: 꺼져 있거나, corvina가 실행 중이 아니거나, 방화벽이 막고 있습니다(&apos;corvina-cli check %1&apos;로 점검합니다).</source>
        <translation>%1 does not answer: it is off, corvina does not run there, or a firewall blocks it (&apos;corvina-cli check %1&apos; checks it).</translation>
    </message>
    <message>
        <source>공개한 파일이 하나도 없습니다</source>
        <translation>No files are shared</translation>
    </message>
    <message>
        <source>파일</source>
        <translation>File</translation>
    </message>
    <message>
        <source>크기</source>
        <translation>Size</translation>
    </message>
    <message>
        <source>설명</source>
        <translation>Comment</translation>
    </message>
    <message>
        <source>경로</source>
        <translation>Path</translation>
    </message>
    <message>
        <source>소유자</source>
        <translation>Owner</translation>
    </message>
    <message>
        <source>비밀번호</source>
        <translation>Password</translation>
    </message>
    <message>
        <source>조건에 맞는 공개된 파일이 없습니다</source>
        <translation>No shared file matches</translation>
    </message>
    <message>
        <source>받을 폴더를 정확히 지정하세요</source>
        <translation>Please give the download folder correctly</translation>
    </message>
    <message>
        <source>비밀번호: </source>
        <translation>Password: </translation>
    </message>
    <message>
        <source>받은량</source>
        <translation>Received</translation>
    </message>
    <message>
        <source>진행</source>
        <translation>Progress</translation>
    </message>
    <message>
        <source>상태</source>
        <translation>Status</translation>
    </message>
    <message>
        <source>저장 위치</source>
        <translation>Saved to</translation>
    </message>
    <message>
        <source>소유자 IP</source>
        <translation>Owner IP</translation>
    </message>
    <message>
        <source>원본 위치</source>
        <translation>Source folder</translation>
    </message>
    <message>
        <source>받는 중인 항목은 지울 수 없습니다. 먼저 &apos;corvina-cli stop %1&apos;.</source>
        <translation>An entry under way cannot be removed. First &apos;corvina-cli stop %1&apos;.</translation>
    </message>
    <message>
        <source>폴더</source>
        <translation>Folder</translation>
    </message>
    <message numerus="yes">
        <source>%n개 파일</source>
        <translation>
            <numerusform>%n file</numerusform>
            <numerusform>%n files</numerusform>
        </translation>
    </message>
    <message>
        <source>종류</source>
        <translation>Kind</translation>
    </message>
    <message>
        <source>비밀번호 확인: </source>
        <translation>Password again: </translation>
    </message>
    <message>
        <source>비밀번호가 일치하지 않습니다.</source>
        <translation>The password does not match.</translation>
    </message>
    <message>
        <source>점검</source>
        <translation>Check</translation>
    </message>
    <message>
        <source>결과</source>
        <translation>Result</translation>
    </message>
    <message>
        <source>내용</source>
        <translation>Finding</translation>
    </message>
    <message>
        <source>할 일</source>
        <translation>To do</translation>
    </message>
    <message>
        <source>네트워크</source>
        <translation>Network</translation>
    </message>
    <message>
        <source>공유</source>
        <translation>Shares</translation>
    </message>
    <message>
        <source>모든 네트워크</source>
        <translation>Every network</translation>
    </message>
    <message>
        <source>버전</source>
        <translation>Version</translation>
    </message>
    <message>
        <source>받을 폴더</source>
        <translation>Download folder</translation>
    </message>
    <message>
        <source>다운로드 중</source>
        <translation>Downloading</translation>
    </message>
    <message>
        <source>여기서 공유</source>
        <translation>Shares here</translation>
    </message>
    <message>
        <source>모든 네트워크에서 공유</source>
        <translation>Shares on every network</translation>
    </message>
    <message>
        <source>시작할 수 없는 항목입니다: %1 (%2) %3</source>
        <translation>Cannot start entry: %1 (%2) %3</translation>
    </message>
    <message>
        <source>완료된 항목입니다.</source>
        <translation>It is complete.</translation>
    </message>
    <message>
        <source>받는 중입니다.</source>
        <translation>It is being fetched.</translation>
    </message>
    <message>
        <source>같은 파일을 다른 항목이 받습니다.</source>
        <translation>Another entry fetches the same file.</translation>
    </message>
    <message>
        <source>같은 저장 위치에 다른 항목이 이미 받은 파일이 있습니다.</source>
        <translation>Another entry already completed the file at the same location.</translation>
    </message>
    <message>
        <source>저장 위치가 받을 폴더 밖에 있습니다.</source>
        <translation>The location lies outside the download folders.</translation>
    </message>
    <message>
        <source>비밀번호가 필요합니다(다시 대기열에 넣으세요).</source>
        <translation>A password is needed (queue it again).</translation>
    </message>
    <message>
        <source>표준 입력에 비밀번호가 없습니다.</source>
        <translation>No password on the standard input.</translation>
    </message>
    <message>
        <source>비밀번호 파일을 읽을 수 없습니다: %1</source>
        <translation>Cannot read the password file: %1</translation>
    </message>
    <message>
        <source>비밀번호를 물을 터미널이 없습니다: --password-file 파일 또는 --password-stdin 으로 주세요.</source>
        <translation>No terminal to ask for the password on: give it with --password-file FILE or --password-stdin.</translation>
    </message>
    <message>
        <source>실행 중인 corvina가 없습니다.</source>
        <translation>No corvina runs.</translation>
    </message>
    <message>
        <source>%1 의 알림을 아직 듣지 못했습니다. 최대 %2초 기다립니다.</source>
        <translation>%1 has not been heard yet. Waiting for it up to %2 s.</translation>
    </message>
    <message>
        <source>받을 항목: %1</source>
        <translation>Entries: %1</translation>
    </message>
    <message>
        <source>멈추었습니다(받은 부분은 남습니다). 이어받으려면: corvina-cli start %1</source>
        <translation>Stopped (what arrived stays). To continue: corvina-cli start %1</translation>
    </message>
    <message>
        <source>corvina가 %1초 안에 답하지 않습니다: 멈추었거나 아주 바쁩니다(더 기다리려면 --timeout 초).</source>
        <translation>corvina did not answer within %1 s: it hangs or is very busy (to wait longer: --timeout SECONDS).</translation>
    </message>
    <message>
        <source>%1 의 목록에 그 폴더가 없습니다: %2</source>
        <translation>The list of %1 has no such folder: %2</translation>
    </message>
    <message>
        <source>멈출 수 없는 항목입니다: %1 (not-under-way) 받고 있지도 기다리지도 않습니다.</source>
        <translation>This entry cannot stop: %1 (not-under-way) it neither waits nor runs.</translation>
    </message>
    <message>
        <source>파일 수</source>
        <translation>Files</translation>
    </message>
    <message>
        <source>게이트웨이</source>
        <translation>Gateway</translation>
    </message>
    <message>
        <source>게이트웨이 MAC</source>
        <translation>Gateway MAC</translation>
    </message>
    <message>
        <source>확인 코드</source>
        <translation>Verification code</translation>
    </message>
    <message>
        <source>채널</source>
        <translation>Channel</translation>
    </message>
    <message>
        <source>%1(%2)의 신원이 바뀌었습니다: 예전 %3, 지금 %4. 그 컴퓨터에서 코드를 확인했으면: corvina-cli trust forget %1</source>
        <translation>The identity of %1 (%2) changed: %3 before, %4 now. Once you compared the code on that computer: corvina-cli trust forget %1</translation>
    </message>
    <message>
        <source>확인 중</source>
        <translation>checking</translation>
    </message>
    <message>
        <source>신원 바뀜!</source>
        <translation>IDENTITY CHANGED</translation>
    </message>
    <message>
        <source>닿지 않음</source>
        <translation>unreachable</translation>
    </message>
    <message>
        <source>없음</source>
        <translation>none</translation>
    </message>
    <message>
        <source>%1 의 고정된 신원이 없습니다.</source>
        <translation>No identity is pinned for %1.</translation>
    </message>
    <message>
        <source>%1 의 신원을 잊었습니다: 다음에 증명하는 신원이 고정됩니다.</source>
        <translation>The identity of %1 was forgotten: the one it proves next is pinned.</translation>
    </message>
    <message>
        <source>신원 확인됨</source>
        <translation>identity verified</translation>
    </message>
    <message>
        <source>%1 의 채널에 닿지 않을 때 파일을 암호화 없이 받습니다.</source>
        <translation>Files of %1 come unencrypted when its channel cannot be reached.</translation>
    </message>
    <message>
        <source>%1 의 파일은 채널로만 받습니다.</source>
        <translation>Files of %1 come over the channel only.</translation>
    </message>
</context>
<context>
    <name>corvina::DesktopNotifier</name>
    <message>
        <source>코르비나</source>
        <translation>Corvina</translation>
    </message>
    <message>
        <source>열기</source>
        <translation>Open</translation>
    </message>
</context>
<context>
    <name>corvina::DesktopPresence</name>
    <message>
        <source>창을 닫으면 트레이로(&amp;T)</source>
        <translation>Close to the &amp;tray</translation>
    </message>
    <message>
        <source>창을 닫아도 프로그램은 트레이에서 계속 실행됩니다.</source>
        <translation>The program goes on running in the tray when the window is closed.</translation>
    </message>
    <message>
        <source>로그인할 때 시작(&amp;L)</source>
        <translation>Start at &amp;login</translation>
    </message>
    <message>
        <source>로그인하면 프로그램이 트레이에서 시작됩니다.</source>
        <translation>The program starts in the tray when you log in.</translation>
    </message>
    <message>
        <source>자동 시작 설정을 바꿀 수 없습니다: %1</source>
        <translation>The start at login cannot be changed: %1</translation>
    </message>
    <message>
        <source>다운로드가 끝났습니다</source>
        <translation>Downloads finished</translation>
    </message>
    <message>
        <source>다운로드 실패</source>
        <translation>Download failed</translation>
    </message>
    <message>
        <source>창 열기</source>
        <translation>Open window</translation>
    </message>
    <message>
        <source>창을 엽니다.</source>
        <translation>Opens the window.</translation>
    </message>
    <message>
        <source>다운로드 목록</source>
        <translation>Download list</translation>
    </message>
    <message>
        <source>다운로드 목록을 봅니다.</source>
        <translation>Shows the download list.</translation>
    </message>
    <message>
        <source>끝내기</source>
        <translation>Quit</translation>
    </message>
    <message>
        <source>프로그램을 끝냅니다.</source>
        <translation>Ends the program.</translation>
    </message>
    <message>
        <source>코르비나</source>
        <translation>Corvina</translation>
    </message>
    <message>
        <source>코르비나는 계속 실행됩니다</source>
        <translation>Corvina keeps running</translation>
    </message>
    <message>
        <source>창을 닫아도 트레이에서 파일을 공유하고 채팅 신청을 받습니다. 끝내려면 트레이 메뉴의 &apos;끝내기&apos;를 누르세요.</source>
        <translation>With its window closed it goes on sharing files and taking chat requests in the tray. To end it, choose &apos;Quit&apos; in the tray menu.</translation>
    </message>
    <message>
        <source>1:1 채팅 신청이 왔습니다</source>
        <translation>A one-to-one chat request</translation>
    </message>
    <message>
        <source>%1(%2)님께서 1:1 채팅을 신청하셨습니다</source>
        <translation>%1 (%2) asks for a one-to-one chat</translation>
    </message>
    <message>
        <source>설정을 저장할 수 없습니다: %1</source>
        <translation>The settings cannot be saved: %1</translation>
    </message>
    <message numerus="yes">
        <source>%n개 받음</source>
        <translation>
            <numerusform>%n received</numerusform>
            <numerusform>%n received</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n개 실패</source>
        <translation>
            <numerusform>%n failed</numerusform>
            <numerusform>%n failed</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n개 중지</source>
        <translation>
            <numerusform>%n stopped</numerusform>
            <numerusform>%n stopped</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>corvina::DownloadConfirmDialog</name>
    <message>
        <source>다운받기 확인</source>
        <translation>Confirm download</translation>
    </message>
    <message>
        <source>선택한 파일(들)을 지정한 폴더에 다운로드 받습니다</source>
        <translation>Downloads the selected files into the folder given</translation>
    </message>
    <message>
        <source>&lt;소유자&gt;</source>
        <translation>&lt;owner&gt;</translation>
    </message>
    <message>
        <source>&lt;선택한 파일&gt;</source>
        <translation>&lt;selected files&gt;</translation>
    </message>
    <message>
        <source>탐색...</source>
        <translation>Browse...</translation>
    </message>
    <message>
        <source>&lt;원본 파일명과 동일&gt;</source>
        <translation>&lt;same as the original&gt;</translation>
    </message>
    <message>
        <source>덮어쓰기</source>
        <translation>Overwrite</translation>
    </message>
    <message>
        <source>이어받기</source>
        <translation>Resume</translation>
    </message>
    <message>
        <source>확인</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>닫기</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>소유자:</source>
        <translation>Owner:</translation>
    </message>
    <message>
        <source>원본 파일:</source>
        <translation>Original file:</translation>
    </message>
    <message>
        <source>받을 폴더:</source>
        <translation>Download folder:</translation>
    </message>
    <message>
        <source>받을 이름:</source>
        <translation>Save as:</translation>
    </message>
    <message>
        <source>받을 파일이 이미 있으면</source>
        <translation>When the file is here already</translation>
    </message>
    <message>
        <source>받을 폴더를 선택하세요</source>
        <translation>Choose the download folder</translation>
    </message>
    <message>
        <source>받을 폴더를 정확히 지정하세요</source>
        <translation>Please give the download folder correctly</translation>
    </message>
    <message>
        <source>받을 이름을 정확히 입력하세요</source>
        <translation>Please enter the name to save as correctly</translation>
    </message>
    <message numerus="yes">
        <source>파일 %n개, 모두 %1</source>
        <translation>
            <numerusform>%n file, %1 in all</numerusform>
            <numerusform>%n files, %1 in all</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>corvina::DownloadFollower</name>
    <message>
        <source>대기</source>
        <translation>Waiting</translation>
    </message>
    <message>
        <source>%1: 목록에서 지워졌습니다</source>
        <translation>%1: removed from the list</translation>
    </message>
    <message>
        <source>다운로드가 멈춰 있습니다. &apos;corvina-cli start&apos;로 다시 시작하세요.</source>
        <translation>The downloads are stopped. Start them again with &apos;corvina-cli start&apos;.</translation>
    </message>
</context>
<context>
    <name>corvina::DownloadListWindow</name>
    <message>
        <source>다운로드 목록</source>
        <translation>Download list</translation>
    </message>
    <message>
        <source>모든 다운로드를 중지합니다.</source>
        <translation>Stops all downloads.</translation>
    </message>
    <message>
        <source>아직 받지 않은 파일들의 다운로드를 시작합니다.</source>
        <translation>Starts downloading the files not yet received.</translation>
    </message>
    <message>
        <source>선택한 파일들만 다운받습니다.</source>
        <translation>Downloads the selected files only.</translation>
    </message>
    <message>
        <source>선택한 파일들의 다운로드 순서를 올립니다.</source>
        <translation>Moves the selected files up in the queue.</translation>
    </message>
    <message>
        <source>선택한 파일들의 다운로드 순서를 내립니다.</source>
        <translation>Moves the selected files down in the queue.</translation>
    </message>
    <message>
        <source>선택한 파일을 엽니다.</source>
        <translation>Opens the selected file.</translation>
    </message>
    <message>
        <source>가장 최근에 받은 파일이 저장된 폴더를 엽니다.</source>
        <translation>Opens the folder the latest files were saved to.</translation>
    </message>
    <message>
        <source>전체 선택(&amp;A)</source>
        <translation>Select &amp;all</translation>
    </message>
    <message>
        <source>모든 파일을 선택합니다.</source>
        <translation>Selects all files.</translation>
    </message>
    <message>
        <source>리스트에서 삭제</source>
        <translation>Delete from the list</translation>
    </message>
    <message>
        <source>선택한 파일들을 리스트에서 삭제합니다.</source>
        <translation>Deletes the selected files from the list.</translation>
    </message>
    <message>
        <source>다운받은 파일 삭제</source>
        <translation>Delete downloaded files</translation>
    </message>
    <message>
        <source>다운받은 선택한 파일들을 이 컴퓨터에서 실제로 삭제합니다.</source>
        <translation>Deletes the selected downloaded files from this computer.</translation>
    </message>
    <message>
        <source>전체: </source>
        <translation>All: </translation>
    </message>
    <message>
        <source>완료: </source>
        <translation>Complete: </translation>
    </message>
    <message>
        <source>대기: </source>
        <translation>Waiting: </translation>
    </message>
    <message>
        <source>실패: </source>
        <translation>Failed: </translation>
    </message>
    <message>
        <source>중지: </source>
        <translation>Stopped: </translation>
    </message>
    <message>
        <source>열기할 파일을 선택하세요.</source>
        <translation>Select the file to open.</translation>
    </message>
    <message>
        <source>파일을 하나만 선택해서 이 기능을 사용하세요.</source>
        <translation>Select one file only for this.</translation>
    </message>
    <message>
        <source>아직 다운받지 않거나 파일이 없습니다.</source>
        <translation>The file is not downloaded yet, or it is gone.</translation>
    </message>
    <message>
        <source>전송이 진행중인 파일은 열 수 없습니다.</source>
        <translation>A file being transferred cannot be opened.</translation>
    </message>
    <message>
        <source>먼저 리스트에서 삭제할 파일들을 선택하세요.</source>
        <translation>First select the files to delete from the list.</translation>
    </message>
    <message>
        <source>먼저 리스트에서 실제로 삭제할 파일들을 선택하세요.</source>
        <translation>First select the files to delete from this computer.</translation>
    </message>
    <message>
        <source>전송이 진행중일 때는 다운받은 파일을 삭제할 수 없습니다.</source>
        <translation>Downloaded files cannot be deleted while a transfer is under way.</translation>
    </message>
    <message>
        <source>처음부터 다시 받기</source>
        <translation>Download again from the start</translation>
    </message>
    <message>
        <source>선택한 파일들을 이어받지 않고 처음부터 다시 받습니다.</source>
        <translation>Downloads the selected files again from their start instead of continuing them.</translation>
    </message>
    <message>
        <source>열기(&amp;O)</source>
        <translation>&amp;Open</translation>
    </message>
    <message>
        <source>폴더 열기(&amp;F)</source>
        <translation>Open &amp;folder</translation>
    </message>
    <message>
        <source>선택한 파일이 저장된 폴더를 엽니다.</source>
        <translation>Opens the folder the chosen file was saved in.</translation>
    </message>
    <message>
        <source>다운받기(&amp;S)</source>
        <translation>&amp;Start</translation>
    </message>
    <message>
        <source>선택한 파일들을 받습니다(받은 부분은 이어받습니다).</source>
        <translation>Fetches the chosen files (a part received is resumed).</translation>
    </message>
    <message>
        <source>중지(&amp;T)</source>
        <translation>S&amp;top</translation>
    </message>
    <message>
        <source>선택한 파일들의 다운로드를 멈춥니다.</source>
        <translation>Stops the downloads of the chosen files.</translation>
    </message>
    <message>
        <source>이 컴퓨터에는 이것을 열 프로그램이 없습니다: %1</source>
        <translation>No program on this computer opens this: %1</translation>
    </message>
    <message numerus="yes">
        <source>남은 파일 %n개</source>
        <translation>
            <numerusform>%n file left</numerusform>
            <numerusform>%n files left</numerusform>
        </translation>
    </message>
    <message>
        <source>%1/s</source>
        <translation>%1/s</translation>
    </message>
    <message>
        <source>이 파일 %1 남음</source>
        <translation>this file %1 left</translation>
    </message>
    <message>
        <source>(%1, %2 남음)</source>
        <translation>(%1, %2 left)</translation>
    </message>
    <message numerus="yes">
        <source>선택한 항목 %n개를 리스트에서 삭제할까요? (받은 파일은 남습니다)</source>
        <translation>
            <numerusform>Remove the chosen entry from the list? (Its file stays.)</numerusform>
            <numerusform>Remove the %n chosen entries from the list? (Their files stay.)</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>총 %n 개의 파일을 컴퓨터에서 삭제하였습니다.</source>
        <translation>
            <numerusform>%n file was deleted from this computer.</numerusform>
            <numerusform>%n files were deleted from this computer.</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>corvina::FurtherAddressDialog</name>
    <message>
        <source>추가 주소</source>
        <translation>Further addresses</translation>
    </message>
    <message>
        <source>라우터 너머 다른 네트워크의 컴퓨터가 보이지 않으면 그 컴퓨터의 주소(예: 10.2.0.15)나 네트워크(예: 10.2.0.0/16)를 넣으세요. 이 컴퓨터의 알림과 검색이 그곳으로도 갑니다. 네트워크로 보내려면 라우터가 그 네트워크의 방송을 전달해야 합니다.</source>
        <translation>When computers of another network behind a router do not show, enter a computer&apos;s address (for instance 10.2.0.15) or a network (for instance 10.2.0.0/16). This computer&apos;s announcements and searches go there too. To reach a network, the router must pass broadcasts to it.</translation>
    </message>
    <message>
        <source>주소 또는 네트워크</source>
        <translation>Address or network</translation>
    </message>
    <message>
        <source>예: 10.2.0.15 또는 10.2.0.0/16 (/16부터 /30까지)</source>
        <translation>For instance 10.2.0.15 or 10.2.0.0/16 (/16 to /30)</translation>
    </message>
    <message>
        <source>추가</source>
        <translation>Add</translation>
    </message>
    <message>
        <source>삭제</source>
        <translation>Delete</translation>
    </message>
    <message>
        <source>확인</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>취소</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>  (방송 주소 %1)</source>
        <translation>  (broadcast address %1)</translation>
    </message>
    <message>
        <source>  - 보내지 않음: %1</source>
        <translation>  - nothing is sent: %1</translation>
    </message>
</context>
<context>
    <name>corvina::MainWindow</name>
    <message>
        <source>공유검색</source>
        <translation>Search shares</translation>
    </message>
    <message>
        <source>공유설정</source>
        <translation>Share settings</translation>
    </message>
    <message>
        <source>파일(&amp;F)</source>
        <translation>&amp;File</translation>
    </message>
    <message>
        <source>환경설정을 변경합니다</source>
        <translation>Changes the settings</translation>
    </message>
    <message>
        <source>프로그램 종료</source>
        <translation>Quit</translation>
    </message>
    <message>
        <source>프로그램을 종료합니다</source>
        <translation>Ends the program</translation>
    </message>
    <message>
        <source>보기(&amp;V)</source>
        <translation>&amp;View</translation>
    </message>
    <message>
        <source>전부 펼치기(&amp;E)</source>
        <translation>&amp;Expand all</translation>
    </message>
    <message>
        <source>트리형태를 전부 펼칩니다.</source>
        <translation>Expands the whole tree.</translation>
    </message>
    <message>
        <source>전부 접기(&amp;C)</source>
        <translation>&amp;Collapse all</translation>
    </message>
    <message>
        <source>트리형태를 전부 접습니다.</source>
        <translation>Collapses the whole tree.</translation>
    </message>
    <message>
        <source>도구(&amp;T)</source>
        <translation>&amp;Tools</translation>
    </message>
    <message>
        <source>네트워크 점검(&amp;K)...</source>
        <translation>Network chec&amp;k...</translation>
    </message>
    <message>
        <source>다른 컴퓨터가 보이지 않는 까닭을 찾습니다.</source>
        <translation>Finds why other computers do not show.</translation>
    </message>
    <message>
        <source>추가 주소(&amp;A)...</source>
        <translation>Further &amp;addresses...</translation>
    </message>
    <message>
        <source>라우터 너머 다른 네트워크의 컴퓨터에도 알림과 검색을 보냅니다.</source>
        <translation>Sends announcements and searches to computers of other networks behind a router too.</translation>
    </message>
    <message>
        <source>이 네트워크에서 공유(&amp;S)</source>
        <translation>&amp;Share on this network</translation>
    </message>
    <message>
        <source>처음 보는 지금 네트워크에서도 이 컴퓨터를 알리고 파일을 공유합니다.</source>
        <translation>Announces this computer and shares its files on the present network too, never seen before.</translation>
    </message>
    <message>
        <source>모든 네트워크에서 공유(&amp;E)</source>
        <translation>Share on &amp;every network</translation>
    </message>
    <message>
        <source>어느 네트워크에 연결되든 공유합니다(옮겨 다니지 않는 컴퓨터에).</source>
        <translation>Shares on whatever network it is connected to (for a computer that never moves).</translation>
    </message>
    <message>
        <source>도움말(&amp;H)</source>
        <translation>&amp;Help</translation>
    </message>
    <message>
        <source>최신버전 다운받기(&amp;N)</source>
        <translation>Download the &amp;newest version</translation>
    </message>
    <message>
        <source>버전정보</source>
        <translation>About</translation>
    </message>
    <message>
        <source>, 게이트웨이 %1</source>
        <translation>, gateway %1</translation>
    </message>
    <message>
        <source>처음 보는 네트워크(%1)에 연결되었습니다. 이 네트워크에서는 이 컴퓨터를 알리지도, 파일을 공유하지도 않습니다.

이 네트워크에서 공유할까요? (나중에 도구 메뉴에서도 정할 수 있습니다)</source>
        <translation>Connected to a network never seen before (%1). On this network this computer neither announces itself nor shares files.

Share on this network? (The Tools menu can do it later too)</translation>
    </message>
    <message>
        <source>설정 파일에 저장할 수 없어 이번 실행에서만 이 네트워크에서 공유합니다.</source>
        <translation>The settings file cannot be saved: sharing on this network for this run only.</translation>
    </message>
    <message>
        <source>설정 파일에 저장할 수 없어 이번 실행에서만 적용합니다.</source>
        <translation>The settings file cannot be saved: the choice holds for this run only.</translation>
    </message>
    <message>
        <source>대기시간 초과로 1:1 채팅신청이 취소되었습니다</source>
        <translation>The chat request was cancelled: nobody answered in time</translation>
    </message>
    <message>
        <source>%1(%2)님이 1:1 채팅를 거절하셨습니다.</source>
        <translation>%1 (%2) refused the one-to-one chat.</translation>
    </message>
    <message>
        <source>Corvina 정보(&amp;A)</source>
        <translation>&amp;About Corvina</translation>
    </message>
    <message>
        <source>Corvina 정보</source>
        <translation>About Corvina</translation>
    </message>
    <message>
        <source>이 네트워크에서 공유하지 않음 - 공유하기</source>
        <translation>Not sharing on this network - share</translation>
    </message>
    <message>
        <source>이 네트워크에서는 이 컴퓨터를 알리지도, 파일을 공유하지도 않습니다. 누르면 공유합니다.</source>
        <translation>On this network this computer neither announces itself nor shares files. Click to share.</translation>
    </message>
    <message>
        <source>1:1 채팅 신청을 취소했습니다</source>
        <translation>The chat request was taken back</translation>
    </message>
    <message>
        <source>&lt;p&gt;&lt;b&gt;%1&lt;/b&gt; %2&lt;/p&gt;&lt;p&gt;같은 LAN의 컴퓨터끼리 파일을 공유하고 받으며 1:1 채팅을 하는 프로그램입니다. 서버 없이, 컴퓨터들이 서로 알리고 찾습니다.&lt;/p&gt;&lt;p&gt;창 없이도 돌아가며(&apos;corvina --headless&apos;), 스크립트는 &apos;corvina-cli&apos;와 D-Bus로 씁니다.&lt;/p&gt;&lt;p&gt;이 컴퓨터의 확인 코드:&lt;br&gt;&lt;tt&gt;%3&lt;/tt&gt;&lt;/p&gt;</source>
        <translation>&lt;p&gt;&lt;b&gt;%1&lt;/b&gt; %2&lt;/p&gt;&lt;p&gt;Shares and fetches files between the computers of one LAN and chats one to one. No server: the computers announce themselves and find each other.&lt;/p&gt;&lt;p&gt;It also runs without windows (&apos;corvina --headless&apos;); scripts use &apos;corvina-cli&apos; and D-Bus.&lt;/p&gt;&lt;p&gt;This computer&apos;s verification code:&lt;br&gt;&lt;tt&gt;%3&lt;/tt&gt;&lt;/p&gt;</translation>
    </message>
    <message>
        <source>(없음)</source>
        <translation>(none)</translation>
    </message>
</context>
<context>
    <name>corvina::NetworkCheckWindow</name>
    <message>
        <source>네트워크 점검</source>
        <translation>Network check</translation>
    </message>
    <message>
        <source>이 컴퓨터</source>
        <translation>This computer</translation>
    </message>
    <message>
        <source>IP 주소</source>
        <translation>IP address</translation>
    </message>
    <message>
        <source>네트워크 카드</source>
        <translation>Network card</translation>
    </message>
    <message>
        <source>네트워크</source>
        <translation>Network</translation>
    </message>
    <message>
        <source>방송 주소</source>
        <translation>Broadcast address</translation>
    </message>
    <message>
        <source>추가 주소</source>
        <translation>Further addresses</translation>
    </message>
    <message>
        <source>점검</source>
        <translation>Check</translation>
    </message>
    <message>
        <source>결과</source>
        <translation>Result</translation>
    </message>
    <message>
        <source>내용</source>
        <translation>Finding</translation>
    </message>
    <message>
        <source>할 일</source>
        <translation>To do</translation>
    </message>
    <message>
        <source>점검할 컴퓨터의 주소</source>
        <translation>Address of the computer to check</translation>
    </message>
    <message>
        <source>주소를 넣거나 최근에 들린 컴퓨터를 고르세요. 그 컴퓨터에만 공개 파일 목록 요청을 보내 답이 오는지 봅니다.</source>
        <translation>Enter an address or choose a computer heard lately. A list request goes to that computer only, to see whether it answers.</translation>
    </message>
    <message>
        <source>컴퓨터 점검</source>
        <translation>Check computer</translation>
    </message>
    <message>
        <source>주소</source>
        <translation>Address</translation>
    </message>
    <message>
        <source>컴퓨터</source>
        <translation>Computer</translation>
    </message>
    <message>
        <source>작업 그룹</source>
        <translation>Workgroup</translation>
    </message>
    <message>
        <source>마지막으로 들린 때</source>
        <translation>Last heard</translation>
    </message>
    <message>
        <source>받은 메시지</source>
        <translation>Messages received</translation>
    </message>
    <message>
        <source>다시 점검</source>
        <translation>Check again</translation>
    </message>
    <message>
        <source>추가 주소...</source>
        <translation>Further addresses...</translation>
    </message>
    <message>
        <source>닫기</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>할 일: %1</source>
        <translation>To do: %1</translation>
    </message>
    <message>
        <source>점검 중</source>
        <translation>Checking</translation>
    </message>
    <message>
        <source>알 수 없음</source>
        <translation>Unknown</translation>
    </message>
    <message>
        <source> (방송 주소 %1)</source>
        <translation> (broadcast address %1)</translation>
    </message>
    <message>
        <source> - 보내지 않음: %1</source>
        <translation> - nothing is sent: %1</translation>
    </message>
    <message>
        <source>없음</source>
        <translation>None</translation>
    </message>
    <message>
        <source>최근 5분 동안 들린 컴퓨터: %1대</source>
        <translation>Computers heard in the last 5 minutes: %1</translation>
    </message>
</context>
<context>
    <name>corvina::PeerTreeModel</name>
    <message>
        <source>%1: 한동안 알림이 없습니다(마지막으로 들은 때 %2)</source>
        <translation>%1: not heard for a while (last heard at %2)</translation>
    </message>
    <message>
        <source>%1: 마지막으로 들은 때 %2</source>
        <translation>%1: last heard at %2</translation>
    </message>
</context>
<context>
    <name>corvina::PeerTreeView</name>
    <message>
        <source>공개한 파일목록 보기</source>
        <translation>Show shared files</translation>
    </message>
    <message>
        <source>선택한 컴퓨터의 공개된 파일목록을 가져옵니다.</source>
        <translation>Fetches the list of the files the selected computer shares.</translation>
    </message>
    <message>
        <source>1:1 채팅 신청하기</source>
        <translation>Ask for a one-to-one chat</translation>
    </message>
    <message>
        <source>선택한 사용자에게 1:1 채팅을 신청합니다.</source>
        <translation>Asks the selected user for a one-to-one chat.</translation>
    </message>
    <message>
        <source>사용자 컴퓨터 Ping</source>
        <translation>Ping the user&apos;s computer</translation>
    </message>
    <message>
        <source>선택한 사용자의 PC가 Up 상태인지 Down 상태인지를 검사합니다.</source>
        <translation>Checks whether the selected user&apos;s PC is up or down.</translation>
    </message>
    <message>
        <source>삭제</source>
        <translation>Delete</translation>
    </message>
    <message>
        <source>선택한 그룹 또는 컴퓨터를 삭제합니다.</source>
        <translation>Deletes the selected group or computer.</translation>
    </message>
    <message>
        <source>선택한 그룹에 포함된 컴퓨터가 있습니다</source>
        <translation>The selected group holds computers</translation>
    </message>
    <message>
        <source>삭제하시겠습니까?</source>
        <translation>Delete it?</translation>
    </message>
    <message>
        <source>바뀐 신원 받아들이기</source>
        <translation>Accept the changed identity</translation>
    </message>
    <message>
        <source>이 컴퓨터의 새 확인 코드를 그 컴퓨터에서 확인했을 때만 받아들이세요.</source>
        <translation>Accept it only once you compared this computer&apos;s new verification code on that computer.</translation>
    </message>
    <message>
        <source>신원이 바뀌었습니다! 예전 확인 코드 %1, 지금 %2</source>
        <translation>The identity changed! Verification code %1 before, %2 now</translation>
    </message>
    <message>
        <source>Corvina 채널 없음(예전 방식으로 주고받습니다)</source>
        <translation>No Corvina channel (files travel the older way)</translation>
    </message>
    <message>
        <source>Corvina 신원을 확인하고 있습니다</source>
        <translation>Checking the Corvina identity</translation>
    </message>
    <message>
        <source>채널이 없을 때 암호화 없이 받기</source>
        <translation>Fetch unencrypted without the channel</translation>
    </message>
    <message>
        <source>이 컴퓨터의 채널에 닿지 않을 때 파일을 예전 방식(암호화 없음)으로 받습니다.</source>
        <translation>Fetches this computer&apos;s files the older way (unencrypted) when its channel cannot be reached.</translation>
    </message>
    <message>
        <source>Corvina 신원 확인됨, 확인 코드 %1: 목록과 파일은 암호화된 채널로 받습니다</source>
        <translation>Corvina identity verified, verification code %1: lists and files come over the encrypted channel</translation>
    </message>
    <message>
        <source>Corvina 채널에 닿지 않습니다(방화벽?): 파일은 암호화 없이 받습니다</source>
        <translation>The Corvina channel cannot be reached (a firewall?): files come unencrypted</translation>
    </message>
    <message>
        <source>Corvina 채널에 닿지 않습니다(방화벽?): 허락 없이는 파일을 받지 않습니다</source>
        <translation>The Corvina channel cannot be reached (a firewall?): no files come without your word</translation>
    </message>
</context>
<context>
    <name>corvina::PingWindow</name>
    <message>
        <source>시작</source>
        <translation>Start</translation>
    </message>
    <message>
        <source>수신자의 PC에 Ping 또는 Trace Route 를 시작합니다</source>
        <translation>Starts a ping or trace route to the recipient&apos;s PC</translation>
    </message>
    <message>
        <source>중지</source>
        <translation>Stop</translation>
    </message>
    <message>
        <source>Ping 또는 Trace Route 를 중지합니다</source>
        <translation>Stops the ping or trace route</translation>
    </message>
    <message>
        <source>닫기</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>현재 화면을 닫습니다</source>
        <translation>Closes this window</translation>
    </message>
</context>
<context>
    <name>corvina::SharePropertiesDialog</name>
    <message>
        <source>%1 등록 정보</source>
        <translation>%1 properties</translation>
    </message>
    <message>
        <source>이름</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>위치</source>
        <translation>Location</translation>
    </message>
    <message>
        <source>종류</source>
        <translation>Kind</translation>
    </message>
    <message>
        <source>찾을 수 없음</source>
        <translation>Not found</translation>
    </message>
    <message>
        <source>폴더</source>
        <translation>Folder</translation>
    </message>
    <message>
        <source>크기</source>
        <translation>Size</translation>
    </message>
    <message>
        <source>내용</source>
        <translation>Contents</translation>
    </message>
    <message>
        <source>파일 (링크)</source>
        <translation>File (link)</translation>
    </message>
    <message>
        <source>파일</source>
        <translation>File</translation>
    </message>
    <message>
        <source>만든 날짜</source>
        <translation>Created</translation>
    </message>
    <message>
        <source>수정한 날짜</source>
        <translation>Modified</translation>
    </message>
    <message>
        <source>액세스한 날짜</source>
        <translation>Accessed</translation>
    </message>
    <message>
        <source>권한</source>
        <translation>Permissions</translation>
    </message>
    <message>
        <source>소유자</source>
        <translation>Owner</translation>
    </message>
    <message numerus="yes">
        <source>파일 %n개</source>
        <translation>
            <numerusform>%n file</numerusform>
            <numerusform>%n files</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>corvina::ShareSettingsPage</name>
    <message>
        <source>새로운 파일(들)을 공유합니다.</source>
        <translation>Shares new files.</translation>
    </message>
    <message>
        <source>새로운 폴더를 공유합니다(하위 폴더는 자동으로 공유되지 않습니다).</source>
        <translation>Shares a new folder (its subfolders are not shared by themselves).</translation>
    </message>
    <message>
        <source>공유추가(파일)</source>
        <translation>Add share (files)</translation>
    </message>
    <message>
        <source>공유추가(폴더)</source>
        <translation>Add share (folder)</translation>
    </message>
    <message>
        <source>공유해제</source>
        <translation>Unshare</translation>
    </message>
    <message>
        <source>공유를 해제합니다.</source>
        <translation>Stops sharing.</translation>
    </message>
    <message>
        <source>전체 선택(&amp;A)</source>
        <translation>Select &amp;all</translation>
    </message>
    <message>
        <source>모든 파일과 폴더를 선택합니다.</source>
        <translation>Selects all files and folders.</translation>
    </message>
    <message>
        <source>설명 넣기</source>
        <translation>Set comment</translation>
    </message>
    <message>
        <source>선택한 파일 또는 폴더에 설명을 입력/수정/삭제합니다.</source>
        <translation>Enters, changes or removes the comment of the selected file or folder.</translation>
    </message>
    <message>
        <source>비밀번호 넣기</source>
        <translation>Set password</translation>
    </message>
    <message>
        <source>선택한 파일 또는 폴더에 비밀번호를 입력/수정/삭제합니다.</source>
        <translation>Enters, changes or removes the password of the selected file or folder.</translation>
    </message>
    <message>
        <source>등록 정보</source>
        <translation>Properties</translation>
    </message>
    <message>
        <source>선택한 파일 또는 폴더의 등록 정보를 표시합니다.</source>
        <translation>Shows the properties of the selected file or folder.</translation>
    </message>
    <message>
        <source>열기</source>
        <translation>Open</translation>
    </message>
    <message>
        <source>선택한 파일 또는 폴더를 엽니다.</source>
        <translation>Opens the selected file or folder.</translation>
    </message>
    <message>
        <source>공유추가(윈도우즈)</source>
        <translation>Add share (system shares)</translation>
    </message>
    <message>
        <source>윈도우즈의 공유 폴더를 이곳에 등록합니다(하위 폴더는 자동으로 공유되지 않습니다).</source>
        <translation>Registers the system&apos;s shared folders here (their subfolders are not shared by themselves).</translation>
    </message>
    <message>
        <source>공유된 파일(들)을 해제합니다.</source>
        <translation>Stops sharing the selected files.</translation>
    </message>
    <message>
        <source>이 컴퓨터에 있는 파일과 폴더만 공유할 수 있습니다: %1</source>
        <translation>Only this computer&apos;s files and folders can be shared: %1</translation>
    </message>
    <message>
        <source>공유할 파일(들)을 선택하세요</source>
        <translation>Choose the files to share</translation>
    </message>
    <message>
        <source>공유할 폴더를 선택하세요</source>
        <translation>Choose the folder to share</translation>
    </message>
    <message>
        <source>먼저 공유삭제(해제)할 파일 또는 폴더를 선택하세요.</source>
        <translation>First select the file or folder to unshare.</translation>
    </message>
    <message>
        <source>먼저 설명을 넣을 파일 또는 폴더를 선택하세요.</source>
        <translation>First select the file or folder to comment.</translation>
    </message>
    <message>
        <source>설명넣기</source>
        <translation>Set comment</translation>
    </message>
    <message>
        <source>참고사항: </source>
        <translation>Comment: </translation>
    </message>
    <message>
        <source>먼저 비밀번호를 넣을 파일 또는 폴더를 선택하세요.</source>
        <translation>First select the file or folder to protect.</translation>
    </message>
    <message>
        <source>비밀번호넣기</source>
        <translation>Set password</translation>
    </message>
    <message>
        <source>공유파일의 비밀번호: </source>
        <translation>The share&apos;s password: </translation>
    </message>
    <message>
        <source>파일을 선택하세요.</source>
        <translation>Select a file.</translation>
    </message>
    <message>
        <source>파일을 하나만 선택해서 이 기능을 사용하세요.</source>
        <translation>Select one file only for this.</translation>
    </message>
    <message>
        <source>파일 또는 폴더를 선택하세요.</source>
        <translation>Select a file or folder.</translation>
    </message>
    <message>
        <source>파일 또는 폴더를 하나만 선택해서 이 기능을 사용하세요.</source>
        <translation>Select one file or folder only for this.</translation>
    </message>
</context>
<context>
    <name>quenby::FileServerWindow</name>
    <message>
        <source>받는사람</source>
        <translation>Recipient</translation>
    </message>
    <message>
        <source>전송중인 파일명</source>
        <translation>File being sent</translation>
    </message>
    <message>
        <source>중지(&amp;C)</source>
        <translation>&amp;Cancel</translation>
    </message>
    <message>
        <source>이 프로그램은 독립적으로 실행할 수 없습니다.</source>
        <translation>This program cannot run on its own.</translation>
    </message>
</context>
</TS>
