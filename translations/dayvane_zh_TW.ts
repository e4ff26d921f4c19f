<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_TW" sourcelanguage="zh_TW">
<context>
    <name>AppDirLock</name>
    <message>
        <source>another program</source>
        <translation>其他程式</translation>
    </message>
    <message>
        <source>%1 (pid %2)</source>
        <translation>%1（行程 %2）</translation>
    </message>
    <message>
        <source>%1 has this diary open; close it first.</source>
        <translation>%1 正開著這本日記；請先關閉它。</translation>
    </message>
</context>
<context>
    <name>BackgroundSync</name>
    <message>
        <source>Cannot write to disk in &quot;%1&quot;: %2</source>
        <translation>無法寫入 &quot;%1&quot; 所在的磁碟：%2</translation>
    </message>
</context>
<context>
    <name>Backup</name>
    <message>
        <source>The backup %1 cannot be read: %2</source>
        <translation>無法讀取備份 %1：%2</translation>
    </message>
    <message>
        <source>The backup %1 cannot be created: %2</source>
        <translation>無法建立備份 %1：%2</translation>
    </message>
    <message>
        <source>The backup %1 cannot be written: %2</source>
        <translation>無法寫入備份 %1：%2</translation>
    </message>
    <message>
        <source>The backup %1 does not read back as written (%2).</source>
        <translation>備份 %1 讀回的內容與寫入的不同（%2）。</translation>
    </message>
    <message>
        <source>The backup %1 does not read back as written.</source>
        <translation>備份 %1 讀回的內容與寫入的不同。</translation>
    </message>
    <message>
        <source>%1 cannot be written: %2</source>
        <translation>無法寫入 %1：%2</translation>
    </message>
    <message>
        <source>The folder cannot be read:</source>
        <translation>無法讀取資料夾：</translation>
    </message>
    <message>
        <source>%1 holds no diary (calstore.dat is missing or not a regular file).</source>
        <translation>%1 裡沒有日記（缺少 calstore.dat，或它不是一般檔案）。</translation>
    </message>
    <message>
        <source>%1: not a regular file; left out</source>
        <translation>%1：不是一般檔案，沒有備份</translation>
    </message>
    <message>
        <source>%1: larger than %2 bytes; left out</source>
        <translation>%1：大於 %2 位元組，沒有備份</translation>
    </message>
    <message>
        <source>The file cannot be read:</source>
        <translation>無法讀取檔案：</translation>
    </message>
    <message>
        <source>unknown damage</source>
        <translation>不明的損壞</translation>
    </message>
    <message>
        <source>%1 is not a Dayvane backup (%2); nothing was changed.</source>
        <translation>%1 不是 Dayvane 的備份（%2）；沒有變更任何東西。</translation>
    </message>
    <message>
        <source>a member&apos;s name is not readable</source>
        <translation>其中一個項目的名稱無法讀取</translation>
    </message>
    <message>
        <source>it holds %1, which is not a file</source>
        <translation>其中有 %1，它不是檔案</translation>
    </message>
    <message>
        <source>it holds %1</source>
        <translation>其中有 %1</translation>
    </message>
    <message>
        <source>it holds %1 twice, or twice in different case</source>
        <translation>其中的 %1 出現兩次，或以不同大小寫出現兩次</translation>
    </message>
    <message>
        <source>the size of %1 is not stated</source>
        <translation>沒有標明 %1 的大小</translation>
    </message>
    <message>
        <source>it would unpack to more than %1 bytes, four times the diary plus 1 GiB</source>
        <translation>解開後會超過 %1 位元組（日記大小的四倍加 1 GiB）</translation>
    </message>
    <message>
        <source>%1 holds more than it states</source>
        <translation>%1 的內容比標明的大小多</translation>
    </message>
    <message>
        <source>%1 holds less than it states</source>
        <translation>%1 的內容比標明的大小少</translation>
    </message>
    <message>
        <source>calstore.dat is missing</source>
        <translation>缺少 calstore.dat</translation>
    </message>
    <message>
        <source>it holds no month files, and the diary has some</source>
        <translation>其中沒有月份檔，而日記裡有</translation>
    </message>
    <message>
        <source>The file cannot be replaced:</source>
        <translation>無法取代檔案：</translation>
    </message>
    <message>
        <source>it changed while it was read</source>
        <translation>讀取時它被變更了</translation>
    </message>
    <message>
        <source>its calstore.dat is not a settings file</source>
        <translation>其中的 calstore.dat 不是設定檔</translation>
    </message>
    <message>
        <source>The unpacked backup was changed by another program; nothing was changed.</source>
        <translation>解開的備份被其他程式變更了；沒有變更任何東西。</translation>
    </message>
    <message>
        <source>No temporary folder can be made: %1</source>
        <translation>無法建立暫存資料夾：%1</translation>
    </message>
    <message>
        <source>no months</source>
        <translation>沒有月份</translation>
    </message>
    <message>
        <source>month files: %1, %2 to %3</source>
        <translation>月份檔：%1 個，%2 至 %3</translation>
    </message>
    <message>
        <source>organizer and notes</source>
        <translation>組織頁與備忘錄</translation>
    </message>
    <message>
        <source>no organizer or notes</source>
        <translation>沒有組織頁或備忘錄</translation>
    </message>
    <message>
        <source>pictures: %1</source>
        <translation>圖片：%1 張</translation>
    </message>
    <message>
        <source>sealed</source>
        <translation>已封存加密</translation>
    </message>
    <message>
        <source>with a password</source>
        <translation>有密碼</translation>
    </message>
    <message>
        <source>without a password</source>
        <translation>沒有密碼</translation>
    </message>
    <message>
        <source>The backup holds: %1.</source>
        <translation>備份的內容：%1。</translation>
    </message>
    <message>
        <source>The diary holds now: %1.</source>
        <translation>目前日記的內容：%1。</translation>
    </message>
    <message>
        <source>Months of the diary that the backup lacks, removed by the restore: %1</source>
        <translation>備份中沒有、還原時會刪除的日記月份：%1</translation>
    </message>
    <message>
        <source>The diary is sealed and the backup is not: restoring it UNSEALS the diary, and the backup&apos;s password opens it.</source>
        <translation>日記已封存加密而備份沒有：還原會「解除」日記的封存加密，之後以備份的密碼開啟。</translation>
    </message>
    <message>
        <source>The backup has another password than the diary now: after the restore, the backup&apos;s password opens the diary.</source>
        <translation>備份的密碼與目前日記的不同：還原後要以備份的密碼開啟日記。</translation>
    </message>
    <message>
        <source>No such backup: %1</source>
        <translation>沒有這個備份：%1</translation>
    </message>
    <message>
        <source>The backup cannot be read:</source>
        <translation>無法讀取備份：</translation>
    </message>
    <message>
        <source>%1 is not a regular file; it was not read.</source>
        <translation>%1 不是一般檔案；沒有讀取它。</translation>
    </message>
    <message>
        <source>The backup folder %1 cannot be created.</source>
        <translation>無法建立備份資料夾 %1。</translation>
    </message>
    <message>
        <source>%1 is not a restore folder of Dayvane (it must be a folder of this user that only this user may open); it was left alone. Remove it, then try again.</source>
        <translation>%1 不是 Dayvane 的還原資料夾（它必須是只有這位使用者能開啟的本人資料夾）；沒有動它。請刪除它後再試一次。</translation>
    </message>
    <message>
        <source>%1 is not a restore journal.</source>
        <translation>%1 不是還原記錄。</translation>
    </message>
    <message>
        <source>The file cannot be removed:</source>
        <translation>無法刪除檔案：</translation>
    </message>
    <message>
        <source>The folder cannot be created:</source>
        <translation>無法建立資料夾：</translation>
    </message>
    <message>
        <source>The file cannot be written:</source>
        <translation>無法寫入檔案：</translation>
    </message>
    <message>
        <source>The file&apos;s permissions cannot be set:</source>
        <translation>無法設定檔案的權限：</translation>
    </message>
    <message>
        <source>%1: not a file of the diary; left out</source>
        <translation>%1：不是日記的檔案，沒有備份</translation>
    </message>
</context>
<context>
    <name>BackupsDialog</name>
    <message>
        <source>Backups</source>
        <translation>備份</translation>
    </message>
    <message>
        <source>Made</source>
        <translation>建立時間</translation>
    </message>
    <message>
        <source>Folder...</source>
        <translation>資料夾...</translation>
    </message>
    <message>
        <source>Restore</source>
        <translation>還原</translation>
    </message>
    <message>
        <source>Folder of the backups</source>
        <translation>備份所在的資料夾</translation>
    </message>
    <message>
        <source>Backups in %1</source>
        <translation>%1 中的備份</translation>
    </message>
    <message>
        <source>damaged</source>
        <translation>已損壞</translation>
    </message>
    <message>
        <source>Files</source>
        <translation>檔案數</translation>
    </message>
</context>
<context>
    <name>ConflictDialog</name>
    <message>
        <source>(removed)</source>
        <translation>（已刪除）</translation>
    </message>
    <message>
        <source>Changed on both devices</source>
        <translation>兩台裝置都改過</translation>
    </message>
    <message>
        <source>%1 was changed on this device and on the other one while they were apart. Which text should the diary keep?</source>
        <translation>%1 在兩台裝置分開期間，本機與另一台都改過。日記要保留哪一份？</translation>
    </message>
    <message>
        <source>This device</source>
        <translation>本機</translation>
    </message>
    <message>
        <source>The other device (conflict copy of %1)</source>
        <translation>另一台裝置（%1 的衝突副本）</translation>
    </message>
    <message>
        <source>Keep this device&apos;s</source>
        <translation>保留本機的</translation>
    </message>
    <message>
        <source>Keep the other</source>
        <translation>保留另一台的</translation>
    </message>
    <message>
        <source>Keep both</source>
        <translation>兩者都保留</translation>
    </message>
    <message>
        <source>The other device&apos;s password</source>
        <translation>另一台裝置的密碼</translation>
    </message>
    <message>
        <source>Type the password the diary had on the other device. The merged diary keeps this device&apos;s password.</source>
        <translation>請輸入日記在另一台裝置上的密碼。合併後的日記保留本機的密碼。</translation>
    </message>
</context>
<context>
    <name>DataConverter</name>
    <message>
        <source>轉換正在進行中。</source>
        <translation>轉換正在進行中。</translation>
    </message>
    <message>
        <source>這個資料夾的日記已加密保護，輸入的密碼無法開啟它；沒有轉換任何資料。</source>
        <translation>這個資料夾的日記已加密保護，輸入的密碼無法開啟它；沒有轉換任何資料。</translation>
    </message>
    <message>
        <source>The diary already in %1 has another password than the data of the old version. Converting would make its months unreadable, so nothing was converted. Give the diary the old version&apos;s password first (setup page, or &quot;dayvane-records rekey&quot;), or convert into an empty folder.</source>
        <translation>%1 中已有的日記與舊版資料的密碼不同。轉換會使它的月份無法讀取，所以沒有轉換任何資料。請先把日記的密碼改成舊版的密碼（配置頁，或 &quot;dayvane-records rekey&quot;），或轉換到空的資料夾。</translation>
    </message>
</context>
<context>
    <name>DataRekey</name>
    <message>
        <source>The file &quot;%1&quot; is damaged (%2); repair it with &quot;dayvane-records salvage&quot; first.</source>
        <translation>檔案 &quot;%1&quot; 已損壞（%2）；請先用 &quot;dayvane-records salvage&quot; 修復。</translation>
    </message>
    <message>
        <source>The file &quot;%1&quot; is damaged or was changed: its seal does not open. Put back a copy of it from a backup first.</source>
        <translation>檔案 &quot;%1&quot; 已損壞或被更改：無法解開其加密。請先從備份放回它的副本。</translation>
    </message>
    <message>
        <source>  密碼變更已完成</source>
        <translation>  密碼變更已完成</translation>
    </message>
    <message>
        <source>  密碼變更已取消</source>
        <translation>  密碼變更已取消</translation>
    </message>
    <message>
        <source>  密碼變更無法完成</source>
        <translation>  密碼變更無法完成</translation>
    </message>
    <message>
        <source>An earlier change of the password was not finished, and &quot;%1&quot; does not say how to finish it.</source>
        <translation>上一次變更密碼沒有完成，而 &quot;%1&quot; 沒有說明如何完成。</translation>
    </message>
    <message>
        <source>A sealed form needs its lock.
The password was not changed.</source>
        <translation>加密的日記需要它的鎖。
密碼沒有變更。</translation>
    </message>
    <message>
        <source>The password was not changed.</source>
        <translation>密碼沒有變更。</translation>
    </message>
    <message>
        <source>The diary is not sealed.</source>
        <translation>這本日記沒有加密。</translation>
    </message>
    <message>
        <source>DATA1 holds &quot;%1&quot;, which is not one of the diary&apos;s files: it would keep its present form. Move it out of DATA1 and try again.</source>
        <translation>DATA1 中有 &quot;%1&quot;，它不是這本日記的檔案：它會保持目前的形式。請把它移出 DATA1 後再試一次。</translation>
    </message>
</context>
<context>
    <name>DiaryDay</name>
    <message>
        <source>一月</source>
        <translation>一月</translation>
    </message>
    <message>
        <source>二月</source>
        <translation>二月</translation>
    </message>
    <message>
        <source>三月</source>
        <translation>三月</translation>
    </message>
    <message>
        <source>四月</source>
        <translation>四月</translation>
    </message>
    <message>
        <source>五月</source>
        <translation>五月</translation>
    </message>
    <message>
        <source>六月</source>
        <translation>六月</translation>
    </message>
    <message>
        <source>七月</source>
        <translation>七月</translation>
    </message>
    <message>
        <source>八月</source>
        <translation>八月</translation>
    </message>
    <message>
        <source>九月</source>
        <translation>九月</translation>
    </message>
    <message>
        <source>十月</source>
        <translation>十月</translation>
    </message>
    <message>
        <source>十一月</source>
        <translation>十一月</translation>
    </message>
    <message>
        <source>十二月</source>
        <translation>十二月</translation>
    </message>
</context>
<context>
    <name>DiaryMerge</name>
    <message>
        <source>Notes</source>
        <translation>備忘錄</translation>
    </message>
    <message>
        <source>To-do</source>
        <translation>待辦事項</translation>
    </message>
    <message>
        <source>description</source>
        <translation>描述</translation>
    </message>
    <message>
        <source>name</source>
        <translation>名稱</translation>
    </message>
    <message>
        <source>password</source>
        <translation>密碼</translation>
    </message>
    <message>
        <source>organizer row %1, %2</source>
        <translation>組織頁第 %1 列，%2</translation>
    </message>
    <message>
        <source>&quot;%1&quot; does not open with this diary&apos;s password.</source>
        <translation>&quot;%1&quot; 無法以這本日記的密碼開啟。</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is damaged (%2).</source>
        <translation>&quot;%1&quot; 已損壞（%2）。</translation>
    </message>
    <message>
        <source>Cannot make the folder &quot;%1&quot;: %2</source>
        <translation>無法建立資料夾 &quot;%1&quot;：%2</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is not a folder.</source>
        <translation>&quot;%1&quot; 不是資料夾。</translation>
    </message>
    <message>
        <source>Cannot move &quot;%1&quot; to &quot;%2&quot;: %3</source>
        <translation>無法將 &quot;%1&quot; 移到 &quot;%2&quot;：%3</translation>
    </message>
    <message>
        <source>──── the other device&apos;s version (conflict copy of %1) ────</source>
        <translation>──── 另一台裝置的版本（%1 的衝突副本）────</translation>
    </message>
    <message>
        <source>changed on this side only: kept</source>
        <translation>只有本機改過：保留</translation>
    </message>
    <message>
        <source>changed in the copy only: taken</source>
        <translation>只有副本改過：採用</translation>
    </message>
    <message>
        <source>changed on both sides: both kept</source>
        <translation>兩邊都改過：兩者都保留</translation>
    </message>
    <message>
        <source>changed on both sides: this device&apos;s kept</source>
        <translation>兩邊都改過：保留本機的</translation>
    </message>
    <message>
        <source>changed on both sides: the other device&apos;s kept</source>
        <translation>兩邊都改過：保留另一台的</translation>
    </message>
    <message>
        <source>changed on both sides: left unmerged</source>
        <translation>兩邊都改過：未合併</translation>
    </message>
    <message>
        <source>special day added from the copy</source>
        <translation>從副本加入的紀念日</translation>
    </message>
    <message>
        <source>settings of this device</source>
        <translation>本機的設定</translation>
    </message>
    <message>
        <source>&quot;%1&quot; holds another password: it was changed on the other device. Nothing was merged; give that password to merge.</source>
        <translation>&quot;%1&quot; 含有另一個密碼：密碼已在另一台裝置上更改。沒有合併任何內容；請輸入那個密碼來合併。</translation>
    </message>
    <message>
        <source>The password given does not open &quot;%1&quot;. Nothing was merged.</source>
        <translation>輸入的密碼打不開 &quot;%1&quot;。沒有合併任何內容。</translation>
    </message>
</context>
<context>
    <name>DiaryPage</name>
    <message>
        <source>上一個月份</source>
        <translation>上一個月份</translation>
    </message>
    <message>
        <source>選擇目前的月份</source>
        <translation>選擇目前的月份</translation>
    </message>
    <message>
        <source>下一個月份</source>
        <translation>下一個月份</translation>
    </message>
    <message>
        <source>今天</source>
        <translation>今天</translation>
    </message>
    <message>
        <source>回復到今天&apos;的日期</source>
        <translation>回復到今天&apos;的日期</translation>
    </message>
    <message>
        <source>關於</source>
        <translation>關於</translation>
    </message>
    <message>
        <source>取得關於這項程式的版本資訊。</source>
        <translation>取得關於這項程式的版本資訊。</translation>
    </message>
    <message>
        <source>上一個年份</source>
        <translation>上一個年份</translation>
    </message>
    <message>
        <source>目前的年份</source>
        <translation>目前的年份</translation>
    </message>
    <message>
        <source>下一個年份</source>
        <translation>下一個年份</translation>
    </message>
    <message>
        <source>備忘錄</source>
        <translation>備忘錄</translation>
    </message>
    <message>
        <source>按下這裡來為這個日期配置備忘錄</source>
        <translation>按下這裡來為這個日期配置備忘錄</translation>
    </message>
    <message>
        <source>無</source>
        <translation>無</translation>
    </message>
    <message>
        <source>不&apos;要在這個日期欄內顯示任何圖示</source>
        <translation>不&apos;要在這個日期欄內顯示任何圖示</translation>
    </message>
    <message>
        <source>%1    %2</source>
        <comment>the date, then the special day&apos;s description</comment>
        <translation>%1    %2</translation>
    </message>
    <message>
        <source>      Words: %1   Characters: %2</source>
        <translation>      字數：%1   字元：%2</translation>
    </message>
    <message>
        <source>The month file &quot;%1&quot; is damaged or was changed (%2).

Nothing of it can be read, and nothing of this month is saved while it is so. Put back a copy of the file from a backup.</source>
        <translation>月份檔案 &quot;%1&quot; 已損壞或被更改（%2）。

其中的內容都無法讀取，在此情況下這個月的內容也不會被儲存。請從備份放回這個檔案的副本。</translation>
    </message>
    <message>
        <source>The month file &quot;%1&quot; is damaged (%2).

The entries that can still be read are shown, read-only: nothing of this month is saved until it is repaired.

Repair keeps every entry that can still be read and keeps the damaged file beside it as a copy.</source>
        <translation>月份檔案 &quot;%1&quot; 已損壞（%2）。

仍可讀取的日記以唯讀方式顯示：在修復之前，這個月的內容都不會被儲存。

修復會保留所有仍可讀取的日記，並把損壞的檔案保留在旁邊作為副本。</translation>
    </message>
    <message>
        <source>Repair</source>
        <translation>修復</translation>
    </message>
    <message>
        <source>Not now</source>
        <translation>稍後</translation>
    </message>
    <message>
        <source>The month file &quot;%1&quot; is repaired: %2 records kept, %3 bytes could not be read. The damaged file is kept as &quot;%4&quot;.</source>
        <translation>月份檔案 &quot;%1&quot; 已修復：保留 %2 筆記錄，%3 位元組無法讀取。損壞的檔案保留為 &quot;%4&quot;。</translation>
    </message>
    <message>
        <source>This day was changed on the other device meanwhile; both texts are kept.</source>
        <translation>這一天在此期間已在另一台裝置上更改；兩份內容都已保留。</translation>
    </message>
    <message>
        <source>Year at a glance</source>
        <translation>年度一覽</translation>
    </message>
    <message>
        <source>The whole year on one page, with its figures</source>
        <translation>一頁看整年，附統計數字</translation>
    </message>
</context>
<context>
    <name>DiaryPassword</name>
    <message>
        <source>The diary is not sealed.</source>
        <translation>這本日記沒有加密。</translation>
    </message>
    <message>
        <source>The diary in %1 is sealed (DATA1/%2 is), but its calstore.dat has lost the seal that opens it: it was removed or the file was replaced. Nothing is written to this diary until the seal is back. Restore a backup made after sealing (setup page, or &quot;dayvane-records restore&quot;); the restore keeps the present state as a backup first.</source>
        <translation>%1 中的日記已加密保護（DATA1/%2 是加密的），但它的 calstore.dat 已失去開啟它的鎖：鎖被移除，或檔案被替換。在鎖回來之前，不會寫入這本日記。請還原加密之後製作的備份（配置頁，或 &quot;dayvane-records restore&quot;）；還原前會先把目前的狀態做成備份。</translation>
    </message>
</context>
<context>
    <name>EditorPictures</name>
    <message>
        <source>&quot;%1&quot; is not a picture file.</source>
        <translation>「%1」不是圖片檔。</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is too large for a picture (more than 64 MB).</source>
        <translation>「%1」太大，不能當作圖片（超過 64 MB）。</translation>
    </message>
    <message>
        <source>Cannot read &quot;%1&quot;. %2</source>
        <translation>無法讀取「%1」。%2</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is no picture this program can show.</source>
        <translation>「%1」不是本程式能顯示的圖片。</translation>
    </message>
    <message>
        <source>Pictures (%1)</source>
        <translation>圖片 (%1)</translation>
    </message>
    <message>
        <source>Insert picture</source>
        <translation>插入圖片</translation>
    </message>
    <message>
        <source>Picture at %1 %</source>
        <translation>圖片 %1%</translation>
    </message>
</context>
<context>
    <name>EditorSupport</name>
    <message>
        <source>複製</source>
        <translation>複製</translation>
    </message>
    <message>
        <source>貼上</source>
        <translation>貼上</translation>
    </message>
    <message>
        <source>Undo</source>
        <translation>復原</translation>
    </message>
    <message>
        <source>Redo</source>
        <translation>取消復原</translation>
    </message>
    <message>
        <source>Cut</source>
        <translation>剪下</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>刪除</translation>
    </message>
    <message>
        <source>Select All</source>
        <translation>全選</translation>
    </message>
</context>
<context>
    <name>EntryRoutine</name>
    <message>
        <source>The diary folder %1 is in use by another program: %2.

Close it first, then start dayvane again.</source>
        <translation>日記資料夾 %1 正被其他程式使用：%2。

請先關閉它，再重新啟動 dayvane。</translation>
    </message>
    <message>
        <source>Backup made: %1</source>
        <translation>已建立備份：%1</translation>
    </message>
    <message>
        <source>No backup was made at start-up: %1</source>
        <translation>啟動時沒有建立備份：%1</translation>
    </message>
    <message>
        <source>Left out: %1</source>
        <translation>沒有備份：%1</translation>
    </message>
</context>
<context>
    <name>FindPage</name>
    <message>
        <source>  正在尋找 -&gt;  </source>
        <translation>  正在尋找 -&gt;  </translation>
    </message>
    <message>
        <source>  發現 -&gt;  </source>
        <translation>  發現 -&gt;  </translation>
    </message>
    <message>
        <source>大小寫視為相異</source>
        <translation>大小寫視為相異</translation>
    </message>
    <message>
        <source>從:</source>
        <translation>從:</translation>
    </message>
    <message>
        <source>到:</source>
        <translation>到:</translation>
    </message>
    <message>
        <source>尋找目標:</source>
        <translation>尋找目標:</translation>
    </message>
    <message>
        <source>尋找</source>
        <translation>尋找</translation>
    </message>
    <message>
        <source>開始搜尋</source>
        <translation>開始搜尋</translation>
    </message>
    <message>
        <source>尋找下一個</source>
        <translation>尋找下一個</translation>
    </message>
    <message>
        <source>檢視下一個片語</source>
        <translation>檢視下一個片語</translation>
    </message>
    <message>
        <source>沒有發現相同的。</source>
        <translation>沒有發現相同的。</translation>
    </message>
    <message>
        <source>搜尋</source>
        <translation>搜尋</translation>
    </message>
    <message>
        <source>Whole words only</source>
        <translation>全字相符</translation>
    </message>
    <message>
        <source>Regular expression</source>
        <translation>規則運算式</translation>
    </message>
    <message>
        <source>The phrase is a pattern, such as \d+:\d\d for a time of day</source>
        <translation>尋找目標是一個樣式，例如 \d+:\d\d 代表一天中的時刻</translation>
    </message>
    <message>
        <source>%1 matches so far…</source>
        <translation>目前 %1 個相符…</translation>
    </message>
    <message>
        <source>No matches</source>
        <translation>沒有相符的</translation>
    </message>
    <message>
        <source>%1 matches on %2 days</source>
        <translation>%2 天中有 %1 個相符</translation>
    </message>
    <message>
        <source>%1/%2: %3</source>
        <translation>%1/%2: %3</translation>
    </message>
    <message>
        <source>Warning</source>
        <translation>警告</translation>
    </message>
    <message>
        <source>These months could not be read and were not searched:
%1</source>
        <translation>這些月份無法讀取，沒有搜尋：
%1</translation>
    </message>
</context>
<context>
    <name>IconConfigGroup</name>
    <message>
        <source>圖示組態設定</source>
        <translation>圖示組態設定</translation>
    </message>
    <message>
        <source>應用</source>
        <translation>應用</translation>
    </message>
    <message>
        <source>把六個圖示換回程式附帶的圖片（換下的圖片保存在 Images/replaced）</source>
        <translation>把六個圖示換回程式附帶的圖片（換下的圖片保存在 Images/replaced）</translation>
    </message>
    <message>
        <source>選一個圖片檔案，再按要替換的圖示；或先按圖示，再選檔案。按「應用」後生效。</source>
        <translation>選一個圖片檔案，再按要替換的圖示；或先按圖示，再選檔案。按「應用」後生效。</translation>
    </message>
    <message>
        <source>預設圖示</source>
        <translation>預設圖示</translation>
    </message>
</context>
<context>
    <name>ImportDialog</name>
    <message>
        <source>Import</source>
        <translation>匯入</translation>
    </message>
    <message>
        <source>RedNotebook (its data folder)</source>
        <translation>RedNotebook（它的資料夾）</translation>
    </message>
    <message>
        <source>Day One (a JSON export, .zip)</source>
        <translation>Day One（JSON 匯出檔，.zip）</translation>
    </message>
    <message>
        <source>jrnl (a JSON export)</source>
        <translation>jrnl（JSON 匯出檔）</translation>
    </message>
    <message>
        <source>A folder of Markdown or text files, one a day</source>
        <translation>Markdown 或文字檔的資料夾，每天一個檔案</translation>
    </message>
    <message>
        <source>Dayvane (a JSON export)</source>
        <translation>Dayvane（JSON 匯出檔）</translation>
    </message>
    <message>
        <source>From:</source>
        <translation>來源:</translation>
    </message>
    <message>
        <source>Browse...</source>
        <translation>瀏覽...</translation>
    </message>
    <message>
        <source>Where:</source>
        <translation>位置:</translation>
    </message>
    <message>
        <source>Preview</source>
        <translation>預覽</translation>
    </message>
    <message>
        <source>Nothing is written before you have seen the preview and chosen Import.</source>
        <translation>在您看過預覽並選擇「匯入」之前，不會寫入任何東西。</translation>
    </message>
    <message>
        <source>Import from</source>
        <translation>匯入來源</translation>
    </message>
    <message>
        <source>Day One export (*.zip)</source>
        <translation>Day One 匯出檔 (*.zip)</translation>
    </message>
    <message>
        <source>JSON (*.json)</source>
        <translation>JSON (*.json)</translation>
    </message>
    <message>
        <source>Choose where the diary to import is.</source>
        <translation>請選擇要匯入的日記所在的位置。</translation>
    </message>
    <message>
        <source>Reading the diary to import...</source>
        <translation>正在讀取要匯入的日記...</translation>
    </message>
    <message>
        <source>It cannot be read: %1</source>
        <translation>無法讀取：%1</translation>
    </message>
    <message>
        <source>Importing...</source>
        <translation>正在匯入...</translation>
    </message>
    <message>
        <source>The import stopped: %1

The months written before are whole; importing again adds the rest.</source>
        <translation>匯入中止：%1

之前寫入的月份都是完整的；再匯入一次會加入其餘部分。</translation>
    </message>
</context>
<context>
    <name>IniFile</name>
    <message>
        <source>Cannot read %1: %2.</source>
        <translation>無法讀取 %1：%2。</translation>
    </message>
</context>
<context>
    <name>JobChecker</name>
    <message>
        <source>%1: no valid date (%2-%3-%4); not shown.</source>
        <translation>%1: no valid date (%2-%3-%4); not shown.</translation>
    </message>
    <message>
        <source>%1: the command &quot;%2&quot; is not a message; it is not run.</source>
        <translation>%1: the command &quot;%2&quot; is not a message; it is not run.</translation>
    </message>
    <message>
        <source>%1: the reminder could not be shown: %2</source>
        <translation>%1: the reminder could not be shown: %2</translation>
    </message>
    <message>
        <source>%1: shown the reminder for %2.</source>
        <translation>%1: shown the reminder for %2.</translation>
    </message>
</context>
<context>
    <name>LocalNames</name>
    <message>
        <source>The name &quot;%1&quot; is not valid UTF-8; it cannot be used. Rename it or give another name.</source>
        <translation>名稱 &quot;%1&quot; 不是有效的 UTF-8，無法使用。請重新命名或使用其他名稱。</translation>
    </message>
    <message>
        <source>%1 names &quot;%2&quot;, which is not valid UTF-8; it cannot be used. Rename it or give another name.</source>
        <translation>%1 指向 &quot;%2&quot;，它不是有效的 UTF-8，無法使用。請重新命名或使用其他名稱。</translation>
    </message>
</context>
<context>
    <name>MiniYaml::Parser</name>
    <message>
        <source>unexpected text after the document</source>
        <translation>unexpected text after the document</translation>
    </message>
    <message>
        <source>unexpected text after a value</source>
        <translation>unexpected text after a value</translation>
    </message>
    <message>
        <source>a tab in the indentation</source>
        <translation>a tab in the indentation</translation>
    </message>
    <message>
        <source>unexpected indentation</source>
        <translation>unexpected indentation</translation>
    </message>
    <message>
        <source>a list item where a key belongs</source>
        <translation>a list item where a key belongs</translation>
    </message>
    <message>
        <source>a key without &apos;:&apos;</source>
        <translation>a key without &apos;:&apos;</translation>
    </message>
    <message>
        <source>anchors, aliases, tags and complex keys are not read</source>
        <translation>anchors, aliases, tags and complex keys are not read</translation>
    </message>
    <message>
        <source>anchors, aliases and tags are not read</source>
        <translation>anchors, aliases and tags are not read</translation>
    </message>
    <message>
        <source>a list cannot start on the line of its key</source>
        <translation>a list cannot start on the line of its key</translation>
    </message>
    <message>
        <source>a key inside a text</source>
        <translation>a key inside a text</translation>
    </message>
    <message>
        <source>a quoted text is not closed</source>
        <translation>a quoted text is not closed</translation>
    </message>
    <message>
        <source>a wrong escape in a quoted text</source>
        <translation>a wrong escape in a quoted text</translation>
    </message>
    <message>
        <source>a %1 is not closed</source>
        <translation>a %1 is not closed</translation>
    </message>
    <message>
        <source>&apos;,&apos; or &apos;%1&apos; expected</source>
        <translation>&apos;,&apos; or &apos;%1&apos; expected</translation>
    </message>
</context>
<context>
    <name>MiniYaml::Parser::DepthGuard</name>
    <message>
        <source>nested too deeply</source>
        <translation>nested too deeply</translation>
    </message>
</context>
<context>
    <name>OnThisDayPanel</name>
    <message>
        <source>On this day</source>
        <translation>歷年今日</translation>
    </message>
    <message>
        <source>%1 (29 Feb)</source>
        <translation>%1（2 月 29 日）</translation>
    </message>
    <message>
        <source>(no text)</source>
        <translation>（沒有文字）</translation>
    </message>
    <message>
        <source>Nothing on this day in earlier years.</source>
        <translation>往年的這一天沒有日記。</translation>
    </message>
</context>
<context>
    <name>OptionsGroup</name>
    <message>
        <source>選項</source>
        <translation>選項</translation>
    </message>
    <message>
        <source>啟動時顯示片語訊息</source>
        <translation>啟動時顯示片語訊息</translation>
    </message>
    <message>
        <source>如果您要勾選，當這項程式開始時將會跳出片語訊息</source>
        <translation>如果您要勾選，當這項程式開始時將會跳出片語訊息</translation>
    </message>
    <message>
        <source>當表格組織被填滿時強調</source>
        <translation>當表格組織被填滿時強調</translation>
    </message>
    <message>
        <source>包含在日記項目所強調顯示黃色的日子</source>
        <translation>包含在日記項目所強調顯示黃色的日子</translation>
    </message>
    <message>
        <source>在啟動時備份</source>
        <translation>在啟動時備份</translation>
    </message>
    <message>
        <source>當這項程式開始執行時，備份目前的資訊</source>
        <translation>當這項程式開始執行時，備份目前的資訊</translation>
    </message>
    <message>
        <source>於啟動顯示 Dayvane 日記本</source>
        <translation>於啟動顯示 Dayvane 日記本</translation>
    </message>
    <message>
        <source>於開始程式集啟動內放置 Dayvane 日記本</source>
        <translation>於開始程式集啟動內放置 Dayvane 日記本</translation>
    </message>
    <message>
        <source>當關閉時縮小到工具列</source>
        <translation>當關閉時縮小到工具列</translation>
    </message>
    <message>
        <source>介面語言:</source>
        <translation>介面語言:</translation>
    </message>
    <message>
        <source>跟隨系統</source>
        <translation>跟隨系統</translation>
    </message>
    <message>
        <source>程式介面的語言，下次啟動時生效</source>
        <translation>程式介面的語言，下次啟動時生效</translation>
    </message>
    <message>
        <source>「%1」無法設定：%2</source>
        <translation>「%1」無法設定：%2</translation>
    </message>
    <message>
        <source>Show On this day beside the entry</source>
        <translation>在日記旁顯示歷年今日</translation>
    </message>
    <message>
        <source>Lists what you wrote on the same date in earlier years</source>
        <translation>列出往年同一天寫的日記</translation>
    </message>
</context>
<context>
    <name>PasswordInput</name>
    <message>
        <source>Standard input ended before the password (--password-stdin reads one line for each password).</source>
        <translation>Standard input ended before the password (--password-stdin reads one line for each password).</translation>
    </message>
    <message>
        <source>A password is needed: give --password-stdin and the password on standard input, or run on a terminal to be asked for it.</source>
        <translation>A password is needed: give --password-stdin and the password on standard input, or run on a terminal to be asked for it.</translation>
    </message>
    <message>
        <source>No password was typed.</source>
        <translation>No password was typed.</translation>
    </message>
</context>
<context>
    <name>PendingWork</name>
    <message>
        <source>An earlier change of the password was not finished, and %1 does not say how to finish it (the stored password matches neither side). Nothing was written.</source>
        <translation>先前的密碼變更沒有完成，而 %1 無法說明如何完成（儲存的密碼與兩邊都不符）。沒有寫入任何東西。</translation>
    </message>
    <message>
        <source>an interrupted restore was finished</source>
        <translation>已完成中斷的還原</translation>
    </message>
    <message>
        <source>the unpacked files of an interrupted restore were removed</source>
        <translation>已刪除中斷的還原所解開的檔案</translation>
    </message>
    <message>
        <source>an interrupted change of password was finished</source>
        <translation>已完成中斷的密碼變更</translation>
    </message>
    <message>
        <source>an interrupted change of password was undone</source>
        <translation>已取消中斷的密碼變更</translation>
    </message>
</context>
<context>
    <name>PhraseFinder</name>
    <message>
        <source>This regular expression is not valid: %1 (at character %2).</source>
        <translation>這個規則運算式無效：%1（在第 %2 個字元）。</translation>
    </message>
</context>
<context>
    <name>ProductInfo</name>
    <message>
        <source>Dayvane 專業版</source>
        <translation>Dayvane 專業版</translation>
    </message>
    <message>
        <source>建號 6</source>
        <translation>建號 6</translation>
    </message>
</context>
<context>
    <name>RecordsTool</name>
    <message>
        <source>export needs --from, --to and --format.</source>
        <translation>export needs --from, --to and --format.</translation>
    </message>
    <message>
        <source>%1: not damaged; nothing to do (%2 records).
</source>
        <translation>%1: not damaged; nothing to do (%2 records).
</translation>
    </message>
    <message>
        <source>kept	%1	%2	%3
</source>
        <translation>kept	%1	%2	%3
</translation>
    </message>
    <message>
        <source>dropped	bytes %1 to %2 (%3 bytes)
</source>
        <translation>dropped	bytes %1 to %2 (%3 bytes)
</translation>
    </message>
    <message>
        <source>%1: %2 records can be kept, %3 bytes cannot be read; nothing written (--dry-run).
</source>
        <translation>%1: %2 records can be kept, %3 bytes cannot be read; nothing written (--dry-run).
</translation>
    </message>
    <message>
        <source>%1: repaired, %2 records kept, %3 bytes dropped; the damaged original is kept as %4.
</source>
        <translation>%1: repaired, %2 records kept, %3 bytes dropped; the damaged original is kept as %4.
</translation>
    </message>
    <message>
        <source>--lang takes zh_TW or en.</source>
        <translation>--lang takes zh_TW or en.</translation>
    </message>
    <message>
        <source>--format json and markdown-folder export the whole diary; leave out --from and --to.</source>
        <translation>--format json and markdown-folder export the whole diary; leave out --from and --to.</translation>
    </message>
    <message>
        <source>Days exported: %1</source>
        <translation>Days exported: %1</translation>
    </message>
    <message>
        <source>--include-organizer goes with --format json.</source>
        <translation>--include-organizer goes with --format json.</translation>
    </message>
    <message>
        <source>--format takes rtf, pdf, html, md, txt, json or markdown-folder.</source>
        <translation>--format takes rtf, pdf, html, md, txt, json or markdown-folder.</translation>
    </message>
    <message>
        <source>import needs --from rednotebook, dayone, jrnl, markdown or json.</source>
        <translation>import needs --from rednotebook, dayone, jrnl, markdown or json.</translation>
    </message>
    <message>
        <source>Backup made first: %1</source>
        <translation>Backup made first: %1</translation>
    </message>
    <message>
        <source>dropped	an earlier copy of %1	%2	%3
</source>
        <translation>dropped	an earlier copy of %1	%2	%3
</translation>
    </message>
</context>
<context>
    <name>Registry</name>
    <message>
        <source>Cannot create the lock file of the registry file %1.</source>
        <translation>Cannot create the lock file of the registry file %1.</translation>
    </message>
    <message>
        <source>Cannot read the registry file %1: %2.</source>
        <translation>Cannot read the registry file %1: %2.</translation>
    </message>
    <message>
        <source>The registry name &quot;%1&quot; cannot be stored: it holds a lone UTF-16 surrogate.</source>
        <translation>The registry name &quot;%1&quot; cannot be stored: it holds a lone UTF-16 surrogate.</translation>
    </message>
</context>
<context>
    <name>RegularFile</name>
    <message>
        <source>it is not a regular file</source>
        <translation>它不是一般檔案</translation>
    </message>
    <message>
        <source>it is a link to nothing</source>
        <translation>它是指向不存在之處的連結</translation>
    </message>
</context>
<context>
    <name>ReportExport</name>
    <message>
        <source>Cannot write file &quot;%1&quot;. %2</source>
        <translation>無法寫入檔案 &quot;%1&quot;。%2</translation>
    </message>
    <message>
        <source>Cannot create file &quot;%1&quot;. %2</source>
        <translation>無法建立檔案 &quot;%1&quot;。%2</translation>
    </message>
</context>
<context>
    <name>ReportPage</name>
    <message>
        <source>選擇開始日期</source>
        <translation>選擇開始日期</translation>
    </message>
    <message>
        <source>選擇結束日期</source>
        <translation>選擇結束日期</translation>
    </message>
    <message>
        <source>建立</source>
        <translation>建立</translation>
    </message>
    <message>
        <source>建立這個報告</source>
        <translation>建立這個報告</translation>
    </message>
    <message>
        <source>清除</source>
        <translation>清除</translation>
    </message>
    <message>
        <source>清除這個報告視窗</source>
        <translation>清除這個報告視窗</translation>
    </message>
    <message>
        <source>列印</source>
        <translation>列印</translation>
    </message>
    <message>
        <source>列印這個報告視窗說明主題</source>
        <translation>列印這個報告視窗說明主題</translation>
    </message>
    <message>
        <source>預覽</source>
        <translation>預覽</translation>
    </message>
    <message>
        <source>預覽列印這個報告視窗</source>
        <translation>預覽列印這個報告視窗</translation>
    </message>
    <message>
        <source>輸出</source>
        <translation>輸出</translation>
    </message>
    <message>
        <source>儲存這個報告視窗說明主題到磁碟檔案</source>
        <translation>儲存這個報告視窗說明主題到磁碟檔案</translation>
    </message>
    <message>
        <source>從:</source>
        <translation>從:</translation>
    </message>
    <message>
        <source>到:</source>
        <translation>到:</translation>
    </message>
    <message>
        <source>  The first day was after the last day: the report runs from %1 to %2.</source>
        <translation>  起始日期在結束日期之後：記錄改為從 %1 到 %2。</translation>
    </message>
    <message>
        <source>Processing... </source>
        <translation>Processing... </translation>
    </message>
    <message>
        <source>  Printing...</source>
        <translation>  Printing...</translation>
    </message>
    <message>
        <source>Rich 文字 (RTF) (*.rtf)</source>
        <translation>Rich 文字 (RTF) (*.rtf)</translation>
    </message>
    <message>
        <source>PDF (*.pdf)</source>
        <translation>PDF (*.pdf)</translation>
    </message>
    <message>
        <source>HTML (*.html *.htm)</source>
        <translation>HTML (*.html *.htm)</translation>
    </message>
    <message>
        <source>Markdown (*.md)</source>
        <translation>Markdown (*.md)</translation>
    </message>
    <message>
        <source>Plain text (*.txt)</source>
        <translation>純文字 (*.txt)</translation>
    </message>
    <message>
        <source>Characters: %1</source>
        <translation>字元數：%1</translation>
    </message>
    <message>
        <source>Print</source>
        <translation>列印</translation>
    </message>
    <message>
        <source>The report is empty: there is nothing to print. Choose the days and press &quot;%1&quot; first.</source>
        <translation>記錄是空的，沒有可列印的內容。請先選擇日期，再按「%1」。</translation>
    </message>
</context>
<context>
    <name>SayingBox</name>
    <message>
        <source>今日的思維諺語</source>
        <translation>今日的思維諺語</translation>
    </message>
</context>
<context>
    <name>Seal</name>
    <message>
        <source>The encryption library cannot be started.</source>
        <translation>無法啟動加密程式庫。</translation>
    </message>
    <message>
        <source>There is not enough memory to check the password.</source>
        <translation>記憶體不足，無法檢查密碼。</translation>
    </message>
</context>
<context>
    <name>SessionLock</name>
    <message>
        <source>Cannot open the lock file %1: %2</source>
        <translation>Cannot open the lock file %1: %2</translation>
    </message>
    <message>
        <source>Cannot lock %1: %2</source>
        <translation>Cannot lock %1: %2</translation>
    </message>
</context>
<context>
    <name>SetupPage</name>
    <message>
        <source>預設字型</source>
        <translation>預設字型</translation>
    </message>
    <message>
        <source>定義預設的字型來使用在這個編輯視窗</source>
        <translation>定義預設的字型來使用在這個編輯視窗</translation>
    </message>
    <message>
        <source>立即備份</source>
        <translation>立即備份</translation>
    </message>
    <message>
        <source>立即備份所有的程式資料</source>
        <translation>立即備份所有的程式資料</translation>
    </message>
    <message>
        <source>Restore...</source>
        <translation>還原...</translation>
    </message>
    <message>
        <source>Lists the backups and restores one of them</source>
        <translation>列出備份並還原其中一個</translation>
    </message>
    <message>
        <source>Making a backup...</source>
        <translation>正在建立備份...</translation>
    </message>
    <message>
        <source>No backup was made: %1</source>
        <translation>沒有建立備份：%1</translation>
    </message>
    <message>
        <source>Backup made: %1</source>
        <translation>已建立備份：%1</translation>
    </message>
    <message>
        <source>Restore</source>
        <translation>還原</translation>
    </message>
    <message>
        <source>Restoring the backup...</source>
        <translation>正在還原備份...</translation>
    </message>
    <message>
        <source>The backup was not restored: %1</source>
        <translation>備份沒有還原：%1</translation>
    </message>
    <message>
        <source>Reading the backup...</source>
        <translation>正在讀取備份...</translation>
    </message>
    <message>
        <source>Replace the diary with the backup %1?

%2

The present state is backed up first.</source>
        <translation>要用備份 %1 取代目前的日記嗎？

%2

會先備份目前的狀態。</translation>
    </message>
    <message>
        <source>Backup folder...</source>
        <translation>備份資料夾...</translation>
    </message>
    <message>
        <source>Choose the folder the backups go to (an external drive, say)</source>
        <translation>選擇存放備份的資料夾（例如外接磁碟）</translation>
    </message>
    <message>
        <source>Folder of the backups</source>
        <translation>備份所在的資料夾</translation>
    </message>
    <message>
        <source>The backup folder was not changed: %1</source>
        <translation>備份資料夾沒有變更：%1</translation>
    </message>
    <message>
        <source>  Backups now go to %1</source>
        <translation>  備份現在存放在 %1</translation>
    </message>
    <message>
        <source>last backup %1</source>
        <translation>上次備份 %1</translation>
    </message>
    <message>
        <source>no backup there yet</source>
        <translation>還沒有備份</translation>
    </message>
    <message>
        <source>%1 · %2</source>
        <translation>%1 · %2</translation>
    </message>
</context>
<context>
    <name>SpecialDaysGroup</name>
    <message>
        <source>紀念日</source>
        <translation>紀念日</translation>
    </message>
    <message>
        <source>描述:</source>
        <translation>描述:</translation>
    </message>
    <message>
        <source>描述這個紀念日</source>
        <translation>描述這個紀念日</translation>
    </message>
    <message>
        <source>選擇屬於紀念日的日期</source>
        <translation>選擇屬於紀念日的日期</translation>
    </message>
    <message>
        <source>紀念日清單</source>
        <translation>紀念日清單</translation>
    </message>
    <message>
        <source>增加</source>
        <translation>增加</translation>
    </message>
    <message>
        <source>增加紀念日的定義</source>
        <translation>增加紀念日的定義</translation>
    </message>
    <message>
        <source>刪除</source>
        <translation>刪除</translation>
    </message>
    <message>
        <source>移除所選取的紀念日</source>
        <translation>移除所選取的紀念日</translation>
    </message>
    <message>
        <source>Type a description of the special day first.</source>
        <translation>請先輸入紀念日的描述。</translation>
    </message>
</context>
<context>
    <name>SpellGroup</name>
    <message>
        <source>Spelling</source>
        <translation>拼字檢查</translation>
    </message>
    <message>
        <source>Mark misspelt words as I type</source>
        <translation>輸入時標示拼錯的字</translation>
    </message>
    <message>
        <source>Underlines the words the dictionary does not know in the diary, notes and to-do editors; Chinese, Japanese and Korean text is never marked</source>
        <translation>在日記、備忘錄與待辦事項的編輯視窗中，為字典不認得的字加上底線；中文、日文與韓文不會被標示</translation>
    </message>
    <message>
        <source>Dictionary:</source>
        <translation>字典:</translation>
    </message>
    <message>
        <source>No dictionary is installed (for English: the hunspell-en-us package)</source>
        <translation>沒有安裝字典（英文字典：hunspell-en-us 套件）</translation>
    </message>
    <message>
        <source>The dictionary the editors&apos; words are checked against</source>
        <translation>編輯視窗的文字所對照的字典</translation>
    </message>
    <message>
        <source>%1 (not installed)</source>
        <translation>%1（未安裝）</translation>
    </message>
    <message>
        <source>Same as the interface</source>
        <translation>與介面相同</translation>
    </message>
</context>
<context>
    <name>SpellMenu</name>
    <message>
        <source>(No suggestions)</source>
        <translation>（沒有建議）</translation>
    </message>
    <message>
        <source>Add to dictionary</source>
        <translation>加入字典</translation>
    </message>
</context>
<context>
    <name>TAboutBox</name>
    <message>
        <source>關於</source>
        <translation>關於</translation>
    </message>
    <message>
        <source>請拜訪我們的網域位置</source>
        <translation>請拜訪我們的網域位置</translation>
    </message>
    <message>
        <source>傳送電子郵件給我們</source>
        <translation>傳送電子郵件給我們</translation>
    </message>
    <message>
        <source>確定</source>
        <translation>確定</translation>
    </message>
</context>
<context>
    <name>TDataFile</name>
    <message>
        <source>Cannot open the folder &quot;%1&quot;: %2</source>
        <translation>無法開啟資料夾 &quot;%1&quot;：%2</translation>
    </message>
    <message>
        <source>Cannot lock the folder &quot;%1&quot;: %2</source>
        <translation>無法鎖定資料夾 &quot;%1&quot;：%2</translation>
    </message>
    <message>
        <source>The folder &quot;%1&quot; is being changed by another program; try again.</source>
        <translation>資料夾 &quot;%1&quot; 正被其他程式更改；請再試一次。</translation>
    </message>
    <message>
        <source>Cannot create &quot;%1&quot;: it is a symbolic link to a missing file.</source>
        <translation>無法建立 &quot;%1&quot;：它是指向不存在檔案的符號連結。</translation>
    </message>
    <message>
        <source>a record header cannot be read</source>
        <translation>無法讀取記錄標頭</translation>
    </message>
    <message>
        <source>a record claims more data than the file holds</source>
        <translation>某筆記錄宣稱的資料比檔案實際的多</translation>
    </message>
    <message>
        <source>the file ends inside a record header</source>
        <translation>檔案在記錄標頭中間結束</translation>
    </message>
    <message>
        <source>its seal does not open</source>
        <translation>無法解開其加密</translation>
    </message>
    <message>
        <source>The file &quot;%1&quot; is damaged or was changed: its seal does not open.</source>
        <translation>檔案 &quot;%1&quot; 已損壞或被更改：無法解開其加密。</translation>
    </message>
    <message>
        <source>The file &quot;%1&quot; is damaged: %2 at byte %3.</source>
        <translation>檔案 &quot;%1&quot; 已損壞：第 %3 位元組處%2。</translation>
    </message>
    <message>
        <source>Cannot write to disk</source>
        <translation>無法寫入磁碟</translation>
    </message>
    <message>
        <source>The seal of &quot;%1&quot; cannot change inside a batch.</source>
        <translation>批次處理中無法變更 &quot;%1&quot; 的加密。</translation>
    </message>
    <message>
        <source>%1 at byte %2</source>
        <translation>第 %2 位元組處%1</translation>
    </message>
    <message>
        <source>No such file: %1</source>
        <translation>沒有這個檔案：%1</translation>
    </message>
    <message>
        <source>The file &quot;%1&quot; is sealed: a sealed file cannot be repaired.</source>
        <translation>檔案 &quot;%1&quot; 已加密：加密的檔案無法修復。</translation>
    </message>
    <message>
        <source>Cannot keep a copy of</source>
        <translation>無法保留副本：</translation>
    </message>
</context>
<context>
    <name>TDiary</name>
    <message>
        <source>狀態列</source>
        <translation>狀態列</translation>
    </message>
    <message>
        <source>日記</source>
        <translation>日記</translation>
    </message>
    <message>
        <source>組織</source>
        <translation>組織</translation>
    </message>
    <message>
        <source>備忘錄</source>
        <translation>備忘錄</translation>
    </message>
    <message>
        <source>尋找</source>
        <translation>尋找</translation>
    </message>
    <message>
        <source>配置</source>
        <translation>配置</translation>
    </message>
    <message>
        <source>記錄</source>
        <translation>記錄</translation>
    </message>
    <message>
        <source>Find (%1)</source>
        <translation>尋找（%1）</translation>
    </message>
    <message>
        <source>%1 (%2)</source>
        <translation>%1 (%2)</translation>
    </message>
    <message>
        <source>Save now: %1</source>
        <translation>立即儲存：%1</translation>
    </message>
    <message>
        <source>Show</source>
        <translation>顯示</translation>
    </message>
    <message>
        <source>Quit</source>
        <translation>結束</translation>
    </message>
    <message>
        <source>The backup is restored.</source>
        <translation>備份已還原。</translation>
    </message>
    <message>
        <source>The backup is restored. Its diary has another password than the one given at start-up, so Dayvane ends now; start it again and give the restored diary&apos;s password.</source>
        <translation>備份已還原。它的日記使用與啟動時不同的密碼，所以 Dayvane 現在結束；請重新啟動並輸入還原後日記的密碼。</translation>
    </message>
    <message>
        <source>%1 was not merged: %2</source>
        <translation>%1 未合併：%2</translation>
    </message>
    <message>
        <source>Conflict copies from a file-sync program were found in the diary folder.</source>
        <translation>日記資料夾中有同步程式留下的衝突副本。</translation>
    </message>
    <message>
        <source>Changes from the other device were merged.</source>
        <translation>已合併另一台裝置的變更。</translation>
    </message>
    <message>
        <source>Conflict copies from a file-sync program do not open with this diary&apos;s password.</source>
        <translation>同步程式留下的衝突副本無法用這本日記的密碼打開。</translation>
    </message>
</context>
<context>
    <name>TEntryToolbar</name>
    <message>
        <source>選擇字型</source>
        <translation>選擇字型</translation>
    </message>
    <message>
        <source>粗體</source>
        <translation>粗體</translation>
    </message>
    <message>
        <source>斜體</source>
        <translation>斜體</translation>
    </message>
    <message>
        <source>底線</source>
        <translation>底線</translation>
    </message>
    <message>
        <source>刪除線</source>
        <translation>刪除線</translation>
    </message>
    <message>
        <source>向左對齊</source>
        <translation>向左對齊</translation>
    </message>
    <message>
        <source>置中</source>
        <translation>置中</translation>
    </message>
    <message>
        <source>向右對齊</source>
        <translation>向右對齊</translation>
    </message>
    <message>
        <source>題標</source>
        <translation>題標</translation>
    </message>
    <message>
        <source>Text colour</source>
        <translation>文字顏色</translation>
    </message>
    <message>
        <source>%1 (%2)</source>
        <translation>%1 (%2)</translation>
    </message>
    <message>
        <source>Insert picture…</source>
        <translation>插入圖片…</translation>
    </message>
</context>
<context>
    <name>TForm1</name>
    <message>
        <source>密碼並不符合。</source>
        <translation>密碼並不符合。</translation>
    </message>
    <message>
        <source>日記本資料轉換程式</source>
        <translation>日記本資料轉換程式</translation>
    </message>
    <message>
        <source>警告</source>
        <translation>警告</translation>
    </message>
    <message>
        <source>密碼</source>
        <translation>密碼</translation>
    </message>
    <message>
        <source>開始</source>
        <translation>開始</translation>
    </message>
</context>
<context>
    <name>TNotifyForm</name>
    <message>
        <source>備忘錄配置</source>
        <translation>備忘錄配置</translation>
    </message>
    <message>
        <source>請在目前的日期表格內輸入訊息:</source>
        <translation>請在目前的日期表格內輸入訊息:</translation>
    </message>
    <message>
        <source>確定</source>
        <translation>確定</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>取消</translation>
    </message>
    <message>
        <source>訊息太長：最多 %1 個位元組，目前有 %2 個。</source>
        <translation>訊息太長：最多 %1 個位元組，目前有 %2 個。</translation>
    </message>
    <message>
        <source>所有 %1 個備忘錄位置都已使用，這個備忘錄沒有存入。</source>
        <translation>所有 %1 個備忘錄位置都已使用，這個備忘錄沒有存入。</translation>
    </message>
    <message>
        <source>Reminder for %1:</source>
        <translation>%1 的備忘錄訊息:</translation>
    </message>
</context>
<context>
    <name>TOrganizerPage</name>
    <message>
        <source>密碼</source>
        <translation>密碼</translation>
    </message>
    <message>
        <source>顯示密碼</source>
        <translation>顯示密碼</translation>
    </message>
    <message>
        <source>顯示密碼欄的內容</source>
        <translation>顯示密碼欄的內容</translation>
    </message>
    <message>
        <source>檢視清單</source>
        <translation>檢視清單</translation>
    </message>
</context>
<context>
    <name>TPasswdDlg</name>
    <message>
        <source>Dayvane 中文版</source>
        <translation>Dayvane 中文版</translation>
    </message>
    <message>
        <source>輸入您的密碼來繼續:</source>
        <translation>輸入您的密碼來繼續:</translation>
    </message>
    <message>
        <source>確定</source>
        <translation>確定</translation>
    </message>
    <message>
        <source>Wrong password.</source>
        <translation>密碼錯誤。</translation>
    </message>
</context>
<context>
    <name>TPasswordGroup</name>
    <message>
        <source>變更密碼</source>
        <translation>變更密碼</translation>
    </message>
    <message>
        <source>設定密碼: </source>
        <translation>設定密碼: </translation>
    </message>
    <message>
        <source>重複輸入: </source>
        <translation>重複輸入: </translation>
    </message>
    <message>
        <source>應用</source>
        <translation>應用</translation>
    </message>
    <message>
        <source>當您按下這個按鍵，新的密碼將會被應用</source>
        <translation>當您按下這個按鍵，新的密碼將會被應用</translation>
    </message>
    <message>
        <source>加密保護（建議）</source>
        <translation>加密保護（建議）</translation>
    </message>
    <message>
        <source>勾選時日記檔案以密碼真正加密，不勾選時只是打亂，懂得方法的人仍能讀取。</source>
        <translation>勾選時日記檔案以密碼真正加密，不勾選時只是打亂，懂得方法的人仍能讀取。</translation>
    </message>
    <message>
        <source>轉換資料中...</source>
        <translation>轉換資料中...</translation>
    </message>
    <message>
        <source>Warning</source>
        <translation>Warning</translation>
    </message>
    <message>
        <source>Passwords do not match, try again</source>
        <translation>Passwords do not match, try again</translation>
    </message>
    <message>
        <source>No password is set.</source>
        <translation>沒有設定密碼。</translation>
    </message>
    <message>
        <source>A password is set; the diary is sealed.</source>
        <translation>已設定密碼；日記已加密保護。</translation>
    </message>
    <message>
        <source>A password is set; the diary is not sealed.</source>
        <translation>已設定密碼；日記沒有加密保護。</translation>
    </message>
    <message>
        <source>  Password set; the diary is sealed.</source>
        <translation>  已設定密碼；日記已加密保護。</translation>
    </message>
    <message>
        <source>  Password set.</source>
        <translation>  已設定密碼。</translation>
    </message>
    <message>
        <source>  Password removed.</source>
        <translation>  已移除密碼。</translation>
    </message>
    <message>
        <source>  No password is set.</source>
        <translation>  沒有設定密碼。</translation>
    </message>
    <message>
        <source>  Password changed; the diary is sealed.</source>
        <translation>  已變更密碼；日記已加密保護。</translation>
    </message>
    <message>
        <source>  Password changed.</source>
        <translation>  已變更密碼。</translation>
    </message>
    <message>
        <source>  The diary is sealed with its password.</source>
        <translation>  日記已用它的密碼加密保護。</translation>
    </message>
    <message>
        <source>  The diary is no longer sealed; its password stays.</source>
        <translation>  日記不再加密保護；密碼保留。</translation>
    </message>
    <message>
        <source>  The password is unchanged.</source>
        <translation>  密碼沒有變更。</translation>
    </message>
    <message>
        <source>Remove the password</source>
        <translation>移除密碼</translation>
    </message>
    <message>
        <source>Both fields are empty: remove the password?

The diary then opens without a question and its files are no longer protected.</source>
        <translation>兩個欄位都是空的：要移除密碼嗎？

之後開啟日記不再詢問密碼，檔案也不再受到保護。</translation>
    </message>
    <message>
        <source>Seal the diary</source>
        <translation>加密保護日記</translation>
    </message>
    <message>
        <source>The backup folder %1 holds %2 backup(s) made before sealing. Each holds the password and the diary scrambled only: anyone with a copy reads it.

Remove them once the diary is sealed? Without that the diary is not sealed.</source>
        <translation>備份資料夾 %1 中有 %2 個加密之前製作的備份。每個備份都含有密碼，日記也只是打亂：任何拿到副本的人都能讀取。

日記加密之後刪除這些備份嗎？不刪除就不會加密。</translation>
    </message>
    <message>
        <source>The backup folder %1 holds %2 backup(s) made before sealing; each gives the password away. Remove them, or keep them where nobody else can read them.</source>
        <translation>備份資料夾 %1 中有 %2 個加密之前製作的備份；每個都會洩漏密碼。請刪除它們，或放在別人無法讀取的地方。</translation>
    </message>
    <message>
        <source>Change the password</source>
        <translation>變更密碼</translation>
    </message>
    <message>
        <source>The backups in %1 still open with the old password, and with them today&apos;s files, since the data key stays the same.

Rotate the data key too? Every data file is then encrypted again under a new key; the old backups open only the diary as it was when they were made.</source>
        <translation>%1 中的備份仍可用舊密碼開啟，而且因為資料金鑰不變，也能開啟現在的檔案。

同時更換資料金鑰嗎？所有資料檔案將以新的金鑰重新加密；舊的備份只能開啟製作當時的日記。</translation>
    </message>
</context>
<context>
    <name>TStringGrid</name>
    <message>
        <source>描述</source>
        <translation>描述</translation>
    </message>
    <message>
        <source>名稱</source>
        <translation>名稱</translation>
    </message>
    <message>
        <source>密碼</source>
        <translation>密碼</translation>
    </message>
</context>
<context>
    <name>TStringsCalendar</name>
    <message>
        <source>日</source>
        <translation>日</translation>
    </message>
    <message>
        <source>一</source>
        <translation>一</translation>
    </message>
    <message>
        <source>二</source>
        <translation>二</translation>
    </message>
    <message>
        <source>三</source>
        <translation>三</translation>
    </message>
    <message>
        <source>四</source>
        <translation>四</translation>
    </message>
    <message>
        <source>五</source>
        <translation>五</translation>
    </message>
    <message>
        <source>六</source>
        <translation>六</translation>
    </message>
</context>
<context>
    <name>Transfer</name>
    <message>
        <source>Cannot write &quot;%1&quot;: %2</source>
        <translation>無法寫入 &quot;%1&quot;：%2</translation>
    </message>
    <message>
        <source>Cannot make the folder &quot;%1&quot;.</source>
        <translation>無法建立資料夾 &quot;%1&quot;。</translation>
    </message>
    <message>
        <source>Days with a new entry: %1</source>
        <translation>新增日記的日子：%1</translation>
    </message>
    <message>
        <source>Days that would get a new entry: %1</source>
        <translation>將新增日記的日子：%1</translation>
    </message>
    <message>
        <source>Days with text appended: %1</source>
        <translation>附加文字的日子：%1</translation>
    </message>
    <message>
        <source>Days that would get text appended: %1</source>
        <translation>將附加文字的日子：%1</translation>
    </message>
    <message>
        <source>Entries already in the diary: %1</source>
        <translation>日記中已有的篇數：%1</translation>
    </message>
    <message>
        <source>Entries or files skipped: %1</source>
        <translation>略過的篇數或檔案：%1</translation>
    </message>
    <message>
        <source>the text is not UTF-8 (unknown encoding); the file is skipped</source>
        <translation>文字不是 UTF-8（未知的編碼）；略過這個檔案</translation>
    </message>
    <message>
        <source>malformed JSON (%1); the file is skipped</source>
        <translation>JSON 格式錯誤（%1）；略過這個檔案</translation>
    </message>
    <message>
        <source>the JSON document is not an object; the file is skipped</source>
        <translation>JSON 文件不是物件；略過這個檔案</translation>
    </message>
    <message>
        <source>a link, not read</source>
        <translation>是連結，不讀取</translation>
    </message>
    <message>
        <source>not a regular file</source>
        <translation>不是一般檔案</translation>
    </message>
    <message>
        <source>larger than %1 MiB</source>
        <translation>大於 %1 MiB</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is not a folder.</source>
        <translation>&quot;%1&quot; 不是資料夾。</translation>
    </message>
    <message>
        <source>the name is not a month; the file is skipped</source>
        <translation>名稱不是月份；略過這個檔案</translation>
    </message>
    <message>
        <source>cannot be read: %1; the file is skipped</source>
        <translation>無法讀取：%1；略過這個檔案</translation>
    </message>
    <message>
        <source>malformed (%1); the file is skipped</source>
        <translation>格式錯誤（%1）；略過這個檔案</translation>
    </message>
    <message>
        <source>not a month of days; the file is skipped</source>
        <translation>不是一個月的日子；略過這個檔案</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is not a day of %2-%3; the day is skipped</source>
        <translation>&quot;%1&quot; 不是 %2-%3 的日子；略過這一天</translation>
    </message>
    <message>
        <source>the day is not a set of text and categories; it is skipped</source>
        <translation>這一天不是文字與類別；略過</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is not a Day One export (a zip): %2</source>
        <translation>&quot;%1&quot; 不是 Day One 的匯出檔（zip）：%2</translation>
    </message>
    <message>
        <source>the archive is damaged (%1); the rest is skipped</source>
        <translation>壓縮檔已損壞（%1）；略過其餘部分</translation>
    </message>
    <message>
        <source>a member outside the archive&apos;s folder; skipped</source>
        <translation>成員在壓縮檔的資料夾之外；已略過</translation>
    </message>
    <message>
        <source>not a regular file; skipped</source>
        <translation>不是一般檔案；已略過</translation>
    </message>
    <message>
        <source>larger than %1 MiB; skipped</source>
        <translation>大於 %1 MiB；已略過</translation>
    </message>
    <message>
        <source>cannot be unpacked (%1); skipped</source>
        <translation>無法解開（%1）；已略過</translation>
    </message>
    <message>
        <source>cannot be read: %1; skipped</source>
        <translation>無法讀取：%1；已略過</translation>
    </message>
    <message>
        <source>&quot;%1&quot; does not exist.</source>
        <translation>&quot;%1&quot; 不存在。</translation>
    </message>
    <message>
        <source>entry %1: &quot;%2&quot; is not a date; the entry is skipped</source>
        <translation>第 %1 篇：&quot;%2&quot; 不是日期；略過這一篇</translation>
    </message>
    <message>
        <source>entry %1: unknown time zone &quot;%2&quot;; its day is taken in UTC</source>
        <translation>第 %1 篇：未知的時區 &quot;%2&quot;；日期以 UTC 計算</translation>
    </message>
    <message>
        <source>entry %1: the date is outside the years 1 to 9999; skipped</source>
        <translation>第 %1 篇：日期不在 1 到 9999 年之間；已略過</translation>
    </message>
    <message>
        <source>no *.json file in the export</source>
        <translation>匯出檔中沒有 *.json 檔案</translation>
    </message>
    <message>
        <source>Cannot read &quot;%1&quot;: %2</source>
        <translation>無法讀取 &quot;%1&quot;：%2</translation>
    </message>
    <message>
        <source>entry %1: &quot;%2&quot; is not a time; the entry is skipped</source>
        <translation>第 %1 篇：&quot;%2&quot; 不是時間；略過這一篇</translation>
    </message>
    <message>
        <source>the name&apos;s date is not a day; the file is skipped</source>
        <translation>名稱中的日期不是有效的日子；略過這個檔案</translation>
    </message>
    <message>
        <source>not a Dayvane diary export; the file is skipped</source>
        <translation>不是 Dayvane 的日記匯出檔；略過這個檔案</translation>
    </message>
    <message>
        <source>day %1: &quot;%2&quot; is not a date; skipped</source>
        <translation>第 %1 天：&quot;%2&quot; 不是日期；已略過</translation>
    </message>
    <message>
        <source>day %1: the RTF is not Base64; skipped</source>
        <translation>第 %1 天：RTF 不是 Base64；已略過</translation>
    </message>
</context>
<context>
    <name>TransferButtons</name>
    <message>
        <source>Import...</source>
        <translation>匯入...</translation>
    </message>
    <message>
        <source>Brings in the entries of RedNotebook, Day One, jrnl or a folder of Markdown files</source>
        <translation>匯入 RedNotebook、Day One、jrnl 或 Markdown 檔案資料夾中的日記</translation>
    </message>
    <message>
        <source>Export diary...</source>
        <translation>匯出日記...</translation>
    </message>
    <message>
        <source>Writes the whole diary as JSON or as a folder of Markdown files</source>
        <translation>把整本日記寫成 JSON 或 Markdown 檔案的資料夾</translation>
    </message>
    <message>
        <source>Imported. Days with a new entry: %1; with text appended: %2; skipped: %3.</source>
        <translation>已匯入。新增日記的日子：%1；附加文字的日子：%2；略過：%3。</translation>
    </message>
    <message>
        <source>JSON (everything but the organizer)</source>
        <translation>JSON（組織頁以外的全部內容）</translation>
    </message>
    <message>
        <source>JSON with the organizer (its grid holds your passwords)</source>
        <translation>JSON，含組織頁（其表格存有您的密碼）</translation>
    </message>
    <message>
        <source>A folder of Markdown files</source>
        <translation>Markdown 檔案的資料夾</translation>
    </message>
    <message>
        <source>Export diary</source>
        <translation>匯出日記</translation>
    </message>
    <message>
        <source>Format:</source>
        <translation>格式:</translation>
    </message>
    <message>
        <source>Export the diary into</source>
        <translation>把日記匯出到</translation>
    </message>
    <message>
        <source>Export the diary as</source>
        <translation>把日記匯出為</translation>
    </message>
    <message>
        <source>JSON (*.json)</source>
        <translation>JSON (*.json)</translation>
    </message>
    <message>
        <source>Exporting the diary...</source>
        <translation>正在匯出日記...</translation>
    </message>
    <message>
        <source>The diary was not exported: %1</source>
        <translation>日記沒有匯出：%1</translation>
    </message>
    <message>
        <source>Days exported: %1, to %2</source>
        <translation>匯出的日子：%1，匯出到 %2</translation>
    </message>
</context>
<context>
    <name>WorkDir</name>
    <message>
        <source>%1 is not a regular file; it was not read.</source>
        <translation>%1 不是一般檔案；沒有讀取它。</translation>
    </message>
    <message>
        <source>The file cannot be removed:</source>
        <translation>無法刪除檔案：</translation>
    </message>
    <message>
        <source>The folder cannot be created:</source>
        <translation>無法建立資料夾：</translation>
    </message>
    <message>
        <source>%1 is not a plain folder of this user (a link, a file or another user&apos;s folder); nothing was done there.</source>
        <translation>%1 不是這位使用者的一般資料夾（是連結、檔案或其他使用者的資料夾）；沒有在那裡做任何事。</translation>
    </message>
    <message>
        <source>The folder cannot be opened:</source>
        <translation>無法開啟資料夾：</translation>
    </message>
    <message>
        <source>The folder&apos;s permissions cannot be set:</source>
        <translation>無法設定資料夾的權限：</translation>
    </message>
    <message>
        <source>The file cannot be created:</source>
        <translation>無法建立檔案：</translation>
    </message>
    <message>
        <source>The file&apos;s permissions cannot be set:</source>
        <translation>無法設定檔案的權限：</translation>
    </message>
    <message>
        <source>%1 is a link, not a file; it was not read.</source>
        <translation>%1 是連結而不是檔案；沒有讀取它。</translation>
    </message>
    <message>
        <source>The file cannot be read:</source>
        <translation>無法讀取檔案：</translation>
    </message>
    <message>
        <source>The file cannot be written:</source>
        <translation>無法寫入檔案：</translation>
    </message>
    <message>
        <source>%1 is larger than %2 bytes; it was not read.</source>
        <translation>%1 大於 %2 位元組；沒有讀取它。</translation>
    </message>
    <message>
        <source>The data cannot be written to the disk:</source>
        <translation>無法把資料寫入磁碟：</translation>
    </message>
    <message>
        <source>The folder cannot be removed:</source>
        <translation>無法刪除資料夾：</translation>
    </message>
    <message>
        <source>The folder cannot be read:</source>
        <translation>無法讀取資料夾：</translation>
    </message>
</context>
<context>
    <name>YearCanvas</name>
    <message>
        <source>%1 at a glance</source>
        <translation>%1 年度一覽</translation>
    </message>
    <message>
        <source>Whole diary</source>
        <translation>全部日記</translation>
    </message>
    <message>
        <source>Days written</source>
        <translation>寫日記的天數</translation>
    </message>
    <message>
        <source>Characters</source>
        <translation>字元</translation>
    </message>
    <message>
        <source>Words</source>
        <translation>字數</translation>
    </message>
    <message>
        <source>Longest run</source>
        <translation>最長連續</translation>
    </message>
    <message>
        <source>%1 days</source>
        <translation>%1 天</translation>
    </message>
    <message>
        <source>Current run</source>
        <translation>目前連續</translation>
    </message>
    <message>
        <source>Busiest month</source>
        <translation>字數最多的月份</translation>
    </message>
    <message>
        <source>Words per month</source>
        <translation>每月字數</translation>
    </message>
</context>
<context>
    <name>YearView</name>
    <message>
        <source>Year at a glance</source>
        <translation>年度一覽</translation>
    </message>
    <message>
        <source>Previous year</source>
        <translation>上一年</translation>
    </message>
    <message>
        <source>Next year</source>
        <translation>下一年</translation>
    </message>
    <message>
        <source>Print…</source>
        <translation>列印…</translation>
    </message>
    <message>
        <source>Export…</source>
        <translation>匯出…</translation>
    </message>
    <message>
        <source>Save the view as a PDF or PNG file</source>
        <translation>把這個畫面存成 PDF 或 PNG 檔</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>關閉</translation>
    </message>
    <message>
        <source>Export the year</source>
        <translation>匯出年度一覽</translation>
    </message>
    <message>
        <source>PDF document (*.pdf);;PNG picture (*.png)</source>
        <translation>PDF 文件 (*.pdf);;PNG 圖片 (*.png)</translation>
    </message>
    <message>
        <source>The year could not be written to %1.</source>
        <translation>無法把年度一覽寫入 %1。</translation>
    </message>
</context>
<context>
    <name>dayconv</name>
    <message>
        <source>the password given is not valid UTF-8</source>
        <translation>輸入的密碼不是有效的 UTF-8</translation>
    </message>
    <message>
        <source>the argument &quot;%1&quot; is not valid UTF-8</source>
        <translation>參數 &quot;%1&quot; 不是有效的 UTF-8</translation>
    </message>
    <message>
        <source>%1 old month files read, %2 days carried, %3 month files written.</source>
        <translation>讀取 %1 個舊月份檔案，轉換 %2 天，寫入 %3 個月份檔案。</translation>
    </message>
    <message>
        <source>Done, no old DATA folder found: %1</source>
        <translation>完成，找不到舊的 DATA 資料夾：%1</translation>
    </message>
    <message>
        <source>Done: %1</source>
        <translation>完成：%1</translation>
    </message>
</context>
<context>
    <name>dayvane</name>
    <message>
        <source>Usage: dayvane [--lang zh_TW|en] [MMDDYYYY]
       dayvane --version
       dayvane --help

Opens the diary and organizer of one application directory: $DAYVANE_DIR,
else the program&apos;s folder when writable and not a system-wide one such as
/usr/bin, else ~/.local/share/dayvane.

  MMDDYYYY   open the calendar on this day (month, day, year); an argument
             that is not such a date is ignored and today is shown
  --lang L   the interface language, zh_TW or en (else the setup page&apos;s
             choice, else the system&apos;s)
  --version  print the version and exit
  --help     print this text and exit

Exit codes: 0 closed normally, 1 wrong password, 2 the directory cannot be used.
</source>
        <translation>Usage: dayvane [--lang zh_TW|en] [MMDDYYYY]
       dayvane --version
       dayvane --help

Opens the diary and organizer of one application directory: $DAYVANE_DIR,
else the program&apos;s folder when writable and not a system-wide one such as
/usr/bin, else ~/.local/share/dayvane.

  MMDDYYYY   open the calendar on this day (month, day, year); an argument
             that is not such a date is ignored and today is shown
  --lang L   the interface language, zh_TW or en (else the setup page&apos;s
             choice, else the system&apos;s)
  --version  print the version and exit
  --help     print this text and exit

Exit codes: 0 closed normally, 1 wrong password, 2 the directory cannot be used.
</translation>
    </message>
</context>
<context>
    <name>dayvane-dataset</name>
    <message>
        <source>Cannot create the folder %1.</source>
        <translation>Cannot create the folder %1.</translation>
    </message>
    <message>
        <source>Cannot write %1.</source>
        <translation>Cannot write %1.</translation>
    </message>
    <message>
        <source>The password is not valid UTF-8.</source>
        <translation>The password is not valid UTF-8.</translation>
    </message>
</context>
<context>
    <name>dayvane-records</name>
    <message>
        <source>--keep needs a number of 1 or more.</source>
        <translation>--keep needs a number of 1 or more.</translation>
    </message>
    <message>
        <source>restored %1; the state before is kept in %2.</source>
        <translation>restored %1; the state before is kept in %2.</translation>
    </message>
    <message>
        <source>The file is damaged (%1); the records after that cannot be read. &quot;dayvane-records salvage&quot; repairs it.</source>
        <translation>The file is damaged (%1); the records after that cannot be read. &quot;dayvane-records salvage&quot; repairs it.</translation>
    </message>
    <message>
        <source>Password: </source>
        <translation>Password: </translation>
    </message>
    <message>
        <source>Give only one of --key, --password and --password-stdin.</source>
        <translation>Give only one of --key, --password and --password-stdin.</translation>
    </message>
    <message>
        <source>rekey takes the passwords as --old and --new, or from --password-stdin.</source>
        <translation>rekey takes the passwords as --old and --new, or from --password-stdin.</translation>
    </message>
    <message>
        <source>rekey needs --old and --new (an empty value means no password).</source>
        <translation>rekey needs --old and --new (an empty value means no password).</translation>
    </message>
    <message>
        <source>Give --old and --new or --password-stdin, not both.</source>
        <translation>Give --old and --new or --password-stdin, not both.</translation>
    </message>
    <message>
        <source>rekey needs the passwords: --password-stdin (the old password on the first line, the new one on the second), or --old and --new.</source>
        <translation>rekey needs the passwords: --password-stdin (the old password on the first line, the new one on the second), or --old and --new.</translation>
    </message>
    <message>
        <source>Old password: </source>
        <translation>Old password: </translation>
    </message>
    <message>
        <source>New password: </source>
        <translation>New password: </translation>
    </message>
    <message>
        <source>New password again: </source>
        <translation>New password again: </translation>
    </message>
    <message>
        <source>The two new passwords differ; nothing was changed.</source>
        <translation>The two new passwords differ; nothing was changed.</translation>
    </message>
    <message>
        <source>the old password is not the stored password; nothing was changed.</source>
        <translation>the old password is not the stored password; nothing was changed.</translation>
    </message>
    <message>
        <source>the password is not the diary&apos;s; nothing was changed.</source>
        <translation>the password is not the diary&apos;s; nothing was changed.</translation>
    </message>
    <message>
        <source>the diary is sealed already; nothing to do.</source>
        <translation>the diary is sealed already; nothing to do.</translation>
    </message>
    <message>
        <source>done: the diary is sealed.</source>
        <translation>done: the diary is sealed.</translation>
    </message>
    <message>
        <source>the diary is not sealed; nothing to do.</source>
        <translation>the diary is not sealed; nothing to do.</translation>
    </message>
    <message>
        <source>done: the diary is scrambled only.</source>
        <translation>done: the diary is scrambled only.</translation>
    </message>
    <message>
        <source>The command %1 is run by %2, which cannot be started: %3 (looked for %4).</source>
        <translation>The command %1 is run by %2, which cannot be started: %3 (looked for %4).</translation>
    </message>
    <message>
        <source>No runner for the command %1.</source>
        <translation>No runner for the command %1.</translation>
    </message>
    <message>
        <source>%1 is not sealed, and the diary is: restoring it would unseal the diary. Nothing was changed; give --allow-unseal to restore it all the same.</source>
        <translation>%1 is not sealed, and the diary is: restoring it would unseal the diary. Nothing was changed; give --allow-unseal to restore it all the same.</translation>
    </message>
    <message>
        <source>%1 is not a folder; no backup was made.</source>
        <translation>%1 is not a folder; no backup was made.</translation>
    </message>
    <message>
        <source>skipped %1/%2 (%3): %4</source>
        <translation>skipped %1/%2 (%3): %4</translation>
    </message>
    <message>
        <source>No conflict copies in %1.
</source>
        <translation>No conflict copies in %1.
</translation>
    </message>
    <message>
        <source>%1: not merged: %2
</source>
        <translation>%1: not merged: %2
</translation>
    </message>
    <message>
        <source>%1 into %2: partly merged; the copy stays
</source>
        <translation>%1 into %2: partly merged; the copy stays
</translation>
    </message>
    <message>
        <source>%1 into %2: would be merged
</source>
        <translation>%1 into %2: would be merged
</translation>
    </message>
    <message>
        <source>%1 into %2: merged, copy moved to %3
</source>
        <translation>%1 into %2: merged, copy moved to %3
</translation>
    </message>
    <message>
        <source>changed on both sides, left unmerged (--keep-both keeps both texts): %1</source>
        <translation>changed on both sides, left unmerged (--keep-both keeps both texts): %1</translation>
    </message>
    <message>
        <source>%1 is a data file of a sealed diary: it is written only under the diary&apos;s password (--password-stdin), never with --key or the default key.</source>
        <translation>%1 is a data file of a sealed diary: it is written only under the diary&apos;s password (--password-stdin), never with --key or the default key.</translation>
    </message>
    <message>
        <source>--rotate-key is for a new password of a sealed diary; nothing was changed.</source>
        <translation>--rotate-key is for a new password of a sealed diary; nothing was changed.</translation>
    </message>
    <message>
        <source>note: the %1 backup(s) made before (in %2) still open with the old password; they hold the diary as it was then, not today&apos;s files.</source>
        <translation>note: the %1 backup(s) made before (in %2) still open with the old password; they hold the diary as it was then, not today&apos;s files.</translation>
    </message>
    <message>
        <source>warning: the %1 backup(s) made before (in %2) still open with the old password, and with them today&apos;s files: the data key stayed the same. rekey --rotate-key re-encrypts every data file under a new data key.</source>
        <translation>warning: the %1 backup(s) made before (in %2) still open with the old password, and with them today&apos;s files: the data key stayed the same. rekey --rotate-key re-encrypts every data file under a new data key.</translation>
    </message>
    <message>
        <source>%1 holds %2 backup(s) made before sealing (%3), and each gives the password away. Run seal again with --remove-old-backups to remove them once the diary is sealed; nothing was changed.</source>
        <translation>%1 holds %2 backup(s) made before sealing (%3), and each gives the password away. Run seal again with --remove-old-backups to remove them once the diary is sealed; nothing was changed.</translation>
    </message>
    <message>
        <source>removed %1 backup(s) made before sealing.</source>
        <translation>removed %1 backup(s) made before sealing.</translation>
    </message>
    <message>
        <source>warning: the backup folder %1 holds %2 backup(s) made before sealing; each gives the password away. Remove them, or keep them where nobody else can read them.</source>
        <translation>warning: the backup folder %1 holds %2 backup(s) made before sealing; each gives the password away. Remove them, or keep them where nobody else can read them.</translation>
    </message>
    <message>
        <source>Password of the other device&apos;s copies: </source>
        <translation>Password of the other device&apos;s copies: </translation>
    </message>
    <message>
        <source>DATA1/%1: would be rewritten under this diary&apos;s password
</source>
        <translation>DATA1/%1: would be rewritten under this diary&apos;s password
</translation>
    </message>
    <message>
        <source>DATA1/%1: rewritten under this diary&apos;s password
</source>
        <translation>DATA1/%1: rewritten under this diary&apos;s password
</translation>
    </message>
</context>
<context>
    <name>dayvane-registry</name>
    <message>
        <source>The argument &quot;%1&quot; is not valid UTF-8.</source>
        <translation>The argument &quot;%1&quot; is not valid UTF-8.</translation>
    </message>
</context>
<context>
    <name>dayvane-scheduler</name>
    <message>
        <source>Missed reminder for %1:
%2</source>
        <translation>Missed reminder for %1:
%2</translation>
    </message>
    <message>
        <source>Reminder for %1:
%2</source>
        <translation>Reminder for %1:
%2</translation>
    </message>
</context>
</TS>
