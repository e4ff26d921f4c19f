<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="zh_TW">
<context>
    <name>AppDirLock</name>
    <message>
        <source>another program</source>
        <translation>another program</translation>
    </message>
    <message>
        <source>%1 (pid %2)</source>
        <translation>%1 (pid %2)</translation>
    </message>
    <message>
        <source>%1 has this diary open; close it first.</source>
        <translation>%1 has this diary open; close it first.</translation>
    </message>
</context>
<context>
    <name>BackgroundSync</name>
    <message>
        <source>Cannot write to disk in &quot;%1&quot;: %2</source>
        <translation>Cannot write to disk in &quot;%1&quot;: %2</translation>
    </message>
</context>
<context>
    <name>Backup</name>
    <message>
        <source>The backup %1 cannot be read: %2</source>
        <translation>The backup %1 cannot be read: %2</translation>
    </message>
    <message>
        <source>The backup %1 cannot be created: %2</source>
        <translation>The backup %1 cannot be created: %2</translation>
    </message>
    <message>
        <source>The backup %1 cannot be written: %2</source>
        <translation>The backup %1 cannot be written: %2</translation>
    </message>
    <message>
        <source>The backup %1 does not read back as written (%2).</source>
        <translation>The backup %1 does not read back as written (%2).</translation>
    </message>
    <message>
        <source>The backup %1 does not read back as written.</source>
        <translation>The backup %1 does not read back as written.</translation>
    </message>
    <message>
        <source>%1 cannot be written: %2</source>
        <translation>%1 cannot be written: %2</translation>
    </message>
    <message>
        <source>The folder cannot be read:</source>
        <translation>The folder cannot be read:</translation>
    </message>
    <message>
        <source>%1 holds no diary (calstore.dat is missing or not a regular file).</source>
        <translation>%1 holds no diary (calstore.dat is missing or not a regular file).</translation>
    </message>
    <message>
        <source>%1: not a regular file; left out</source>
        <translation>%1: not a regular file; left out</translation>
    </message>
    <message>
        <source>%1: larger than %2 bytes; left out</source>
        <translation>%1: larger than %2 bytes; left out</translation>
    </message>
    <message>
        <source>The file cannot be read:</source>
        <translation>The file cannot be read:</translation>
    </message>
    <message>
        <source>unknown damage</source>
        <translation>unknown damage</translation>
    </message>
    <message>
        <source>%1 is not a Dayvane backup (%2); nothing was changed.</source>
        <translation>%1 is not a Dayvane backup (%2); nothing was changed.</translation>
    </message>
    <message>
        <source>a member&apos;s name is not readable</source>
        <translation>a member&apos;s name is not readable</translation>
    </message>
    <message>
        <source>it holds %1, which is not a file</source>
        <translation>it holds %1, which is not a file</translation>
    </message>
    <message>
        <source>it holds %1</source>
        <translation>it holds %1</translation>
    </message>
    <message>
        <source>it holds %1 twice, or twice in different case</source>
        <translation>it holds %1 twice, or twice in different case</translation>
    </message>
    <message>
        <source>the size of %1 is not stated</source>
        <translation>the size of %1 is not stated</translation>
    </message>
    <message>
        <source>it would unpack to more than %1 bytes, four times the diary plus 1 GiB</source>
        <translation>it would unpack to more than %1 bytes, four times the diary plus 1 GiB</translation>
    </message>
    <message>
        <source>%1 holds more than it states</source>
        <translation>%1 holds more than it states</translation>
    </message>
    <message>
        <source>%1 holds less than it states</source>
        <translation>%1 holds less than it states</translation>
    </message>
    <message>
        <source>calstore.dat is missing</source>
        <translation>calstore.dat is missing</translation>
    </message>
    <message>
        <source>it holds no month files, and the diary has some</source>
        <translation>it holds no month files, and the diary has some</translation>
    </message>
    <message>
        <source>The file cannot be replaced:</source>
        <translation>The file cannot be replaced:</translation>
    </message>
    <message>
        <source>it changed while it was read</source>
        <translation>it changed while it was read</translation>
    </message>
    <message>
        <source>its calstore.dat is not a settings file</source>
        <translation>its calstore.dat is not a settings file</translation>
    </message>
    <message>
        <source>The unpacked backup was changed by another program; nothing was changed.</source>
        <translation>The unpacked backup was changed by another program; nothing was changed.</translation>
    </message>
    <message>
        <source>No temporary folder can be made: %1</source>
        <translation>No temporary folder can be made: %1</translation>
    </message>
    <message>
        <source>no months</source>
        <translation>no months</translation>
    </message>
    <message>
        <source>month files: %1, %2 to %3</source>
        <translation>month files: %1, %2 to %3</translation>
    </message>
    <message>
        <source>organizer and notes</source>
        <translation>organizer and notes</translation>
    </message>
    <message>
        <source>no organizer or notes</source>
        <translation>no organizer or notes</translation>
    </message>
    <message>
        <source>pictures: %1</source>
        <translation>pictures: %1</translation>
    </message>
    <message>
        <source>sealed</source>
        <translation>sealed</translation>
    </message>
    <message>
        <source>with a password</source>
        <translation>with a password</translation>
    </message>
    <message>
        <source>without a password</source>
        <translation>without a password</translation>
    </message>
    <message>
        <source>The backup holds: %1.</source>
        <translation>The backup holds: %1.</translation>
    </message>
    <message>
        <source>The diary holds now: %1.</source>
        <translation>The diary holds now: %1.</translation>
    </message>
    <message>
        <source>Months of the diary that the backup lacks, removed by the restore: %1</source>
        <translation>Months of the diary that the backup lacks, removed by the restore: %1</translation>
    </message>
    <message>
        <source>The diary is sealed and the backup is not: restoring it UNSEALS the diary, and the backup&apos;s password opens it.</source>
        <translation>The diary is sealed and the backup is not: restoring it UNSEALS the diary, and the backup&apos;s password opens it.</translation>
    </message>
    <message>
        <source>The backup has another password than the diary now: after the restore, the backup&apos;s password opens the diary.</source>
        <translation>The backup has another password than the diary now: after the restore, the backup&apos;s password opens the diary.</translation>
    </message>
    <message>
        <source>No such backup: %1</source>
        <translation>No such backup: %1</translation>
    </message>
    <message>
        <source>The backup cannot be read:</source>
        <translation>The backup cannot be read:</translation>
    </message>
    <message>
        <source>%1 is not a regular file; it was not read.</source>
        <translation>%1 is not a regular file; it was not read.</translation>
    </message>
    <message>
        <source>The backup folder %1 cannot be created.</source>
        <translation>The backup folder %1 cannot be created.</translation>
    </message>
    <message>
        <source>%1 is not a restore folder of Dayvane (it must be a folder of this user that only this user may open); it was left alone. Remove it, then try again.</source>
        <translation>%1 is not a restore folder of Dayvane (it must be a folder of this user that only this user may open); it was left alone. Remove it, then try again.</translation>
    </message>
    <message>
        <source>%1 is not a restore journal.</source>
        <translation>%1 is not a restore journal.</translation>
    </message>
    <message>
        <source>The file cannot be removed:</source>
        <translation>The file cannot be removed:</translation>
    </message>
    <message>
        <source>The folder cannot be created:</source>
        <translation>The folder cannot be created:</translation>
    </message>
    <message>
        <source>The file cannot be written:</source>
        <translation>The file cannot be written:</translation>
    </message>
    <message>
        <source>The file&apos;s permissions cannot be set:</source>
        <translation>The file&apos;s permissions cannot be set:</translation>
    </message>
    <message>
        <source>%1: not a file of the diary; left out</source>
        <translation>%1: not a file of the diary; left out</translation>
    </message>
</context>
<context>
    <name>BackupsDialog</name>
    <message>
        <source>Backups</source>
        <translation>Backups</translation>
    </message>
    <message>
        <source>Made</source>
        <translation>Made</translation>
    </message>
    <message>
        <source>Folder...</source>
        <translation>Folder...</translation>
    </message>
    <message>
        <source>Restore</source>
        <translation>Restore</translation>
    </message>
    <message>
        <source>Folder of the backups</source>
        <translation>Folder of the backups</translation>
    </message>
    <message>
        <source>Backups in %1</source>
        <translation>Backups in %1</translation>
    </message>
    <message>
        <source>damaged</source>
        <translation>damaged</translation>
    </message>
    <message>
        <source>Files</source>
        <translation>Files</translation>
    </message>
</context>
<context>
    <name>ConflictDialog</name>
    <message>
        <source>(removed)</source>
        <translation>(removed)</translation>
    </message>
    <message>
        <source>Changed on both devices</source>
        <translation>Changed on both devices</translation>
    </message>
    <message>
        <source>%1 was changed on this device and on the other one while they were apart. Which text should the diary keep?</source>
        <translation>%1 was changed on this device and on the other one while they were apart. Which text should the diary keep?</translation>
    </message>
    <message>
        <source>This device</source>
        <translation>This device</translation>
    </message>
    <message>
        <source>The other device (conflict copy of %1)</source>
        <translation>The other device (conflict copy of %1)</translation>
    </message>
    <message>
        <source>Keep this device&apos;s</source>
        <translation>Keep this device&apos;s</translation>
    </message>
    <message>
        <source>Keep the other</source>
        <translation>Keep the other</translation>
    </message>
    <message>
        <source>Keep both</source>
        <translation>Keep both</translation>
    </message>
    <message>
        <source>The other device&apos;s password</source>
        <translation>The other device&apos;s password</translation>
    </message>
    <message>
        <source>Type the password the diary had on the other device. The merged diary keeps this device&apos;s password.</source>
        <translation>Type the password the diary had on the other device. The merged diary keeps this device&apos;s password.</translation>
    </message>
</context>
<context>
    <name>DataConverter</name>
    <message>
        <source>這個資料夾的日記已加密保護，輸入的密碼無法開啟它；沒有轉換任何資料。</source>
        <translation>The diary in this folder is sealed and the password given does not open it; nothing was converted.</translation>
    </message>
    <message>
        <source>轉換正在進行中。</source>
        <translation>A conversion is already running.</translation>
    </message>
    <message>
        <source>The diary already in %1 has another password than the data of the old version. Converting would make its months unreadable, so nothing was converted. Give the diary the old version&apos;s password first (setup page, or &quot;dayvane-records rekey&quot;), or convert into an empty folder.</source>
        <translation>The diary already in %1 has another password than the data of the old version. Converting would make its months unreadable, so nothing was converted. Give the diary the old version&apos;s password first (setup page, or &quot;dayvane-records rekey&quot;), or convert into an empty folder.</translation>
    </message>
</context>
<context>
    <name>DataRekey</name>
    <message>
        <source>The file &quot;%1&quot; is damaged (%2); repair it with &quot;dayvane-records salvage&quot; first.</source>
        <translation>The file &quot;%1&quot; is damaged (%2); repair it with &quot;dayvane-records salvage&quot; first.</translation>
    </message>
    <message>
        <source>The file &quot;%1&quot; is damaged or was changed: its seal does not open. Put back a copy of it from a backup first.</source>
        <translation>The file &quot;%1&quot; is damaged or was changed: its seal does not open. Put back a copy of it from a backup first.</translation>
    </message>
    <message>
        <source>An earlier change of the password was not finished, and &quot;%1&quot; does not say how to finish it.</source>
        <translation>An earlier change of the password was not finished, and &quot;%1&quot; does not say how to finish it.</translation>
    </message>
    <message>
        <source>A sealed form needs its lock.
The password was not changed.</source>
        <translation>A sealed form needs its lock.
The password was not changed.</translation>
    </message>
    <message>
        <source>The password was not changed.</source>
        <translation>The password was not changed.</translation>
    </message>
    <message>
        <source>The diary is not sealed.</source>
        <translation>The diary is not sealed.</translation>
    </message>
    <message>
        <source>  密碼變更已完成</source>
        <translation>  The password change is complete</translation>
    </message>
    <message>
        <source>  密碼變更已取消</source>
        <translation>  The password change was cancelled</translation>
    </message>
    <message>
        <source>  密碼變更無法完成</source>
        <translation>  The password change could not be completed</translation>
    </message>
    <message>
        <source>DATA1 holds &quot;%1&quot;, which is not one of the diary&apos;s files: it would keep its present form. Move it out of DATA1 and try again.</source>
        <translation>DATA1 holds &quot;%1&quot;, which is not one of the diary&apos;s files: it would keep its present form. Move it out of DATA1 and try again.</translation>
    </message>
</context>
<context>
    <name>DiaryDay</name>
    <message>
        <source>一月</source>
        <translation>January</translation>
    </message>
    <message>
        <source>二月</source>
        <translation>February</translation>
    </message>
    <message>
        <source>三月</source>
        <translation>March</translation>
    </message>
    <message>
        <source>四月</source>
        <translation>April</translation>
    </message>
    <message>
        <source>五月</source>
        <translation>May</translation>
    </message>
    <message>
        <source>六月</source>
        <translation>June</translation>
    </message>
    <message>
        <source>七月</source>
        <translation>July</translation>
    </message>
    <message>
        <source>八月</source>
        <translation>August</translation>
    </message>
    <message>
        <source>九月</source>
        <translation>September</translation>
    </message>
    <message>
        <source>十月</source>
        <translation>October</translation>
    </message>
    <message>
        <source>十一月</source>
        <translation>November</translation>
    </message>
    <message>
        <source>十二月</source>
        <translation>December</translation>
    </message>
</context>
<context>
    <name>DiaryMerge</name>
    <message>
        <source>Notes</source>
        <translation>Notes</translation>
    </message>
    <message>
        <source>To-do</source>
        <translation>To-do</translation>
    </message>
    <message>
        <source>description</source>
        <translation>description</translation>
    </message>
    <message>
        <source>name</source>
        <translation>name</translation>
    </message>
    <message>
        <source>password</source>
        <translation>password</translation>
    </message>
    <message>
        <source>organizer row %1, %2</source>
        <translation>organizer row %1, %2</translation>
    </message>
    <message>
        <source>&quot;%1&quot; does not open with this diary&apos;s password.</source>
        <translation>&quot;%1&quot; does not open with this diary&apos;s password.</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is damaged (%2).</source>
        <translation>&quot;%1&quot; is damaged (%2).</translation>
    </message>
    <message>
        <source>Cannot make the folder &quot;%1&quot;: %2</source>
        <translation>Cannot make the folder &quot;%1&quot;: %2</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is not a folder.</source>
        <translation>&quot;%1&quot; is not a folder.</translation>
    </message>
    <message>
        <source>Cannot move &quot;%1&quot; to &quot;%2&quot;: %3</source>
        <translation>Cannot move &quot;%1&quot; to &quot;%2&quot;: %3</translation>
    </message>
    <message>
        <source>──── the other device&apos;s version (conflict copy of %1) ────</source>
        <translation>──── the other device&apos;s version (conflict copy of %1) ────</translation>
    </message>
    <message>
        <source>changed on this side only: kept</source>
        <translation>changed on this side only: kept</translation>
    </message>
    <message>
        <source>changed in the copy only: taken</source>
        <translation>changed in the copy only: taken</translation>
    </message>
    <message>
        <source>changed on both sides: both kept</source>
        <translation>changed on both sides: both kept</translation>
    </message>
    <message>
        <source>changed on both sides: this device&apos;s kept</source>
        <translation>changed on both sides: this device&apos;s kept</translation>
    </message>
    <message>
        <source>changed on both sides: the other device&apos;s kept</source>
        <translation>changed on both sides: the other device&apos;s kept</translation>
    </message>
    <message>
        <source>changed on both sides: left unmerged</source>
        <translation>changed on both sides: left unmerged</translation>
    </message>
    <message>
        <source>special day added from the copy</source>
        <translation>special day added from the copy</translation>
    </message>
    <message>
        <source>settings of this device</source>
        <translation>settings of this device</translation>
    </message>
    <message>
        <source>&quot;%1&quot; holds another password: it was changed on the other device. Nothing was merged; give that password to merge.</source>
        <translation>&quot;%1&quot; holds another password: it was changed on the other device. Nothing was merged; give that password to merge.</translation>
    </message>
    <message>
        <source>The password given does not open &quot;%1&quot;. Nothing was merged.</source>
        <translation>The password given does not open &quot;%1&quot;. Nothing was merged.</translation>
    </message>
</context>
<context>
    <name>DiaryPage</name>
    <message>
        <source>The month file &quot;%1&quot; is damaged or was changed (%2).

Nothing of it can be read, and nothing of this month is saved while it is so. Put back a copy of the file from a backup.</source>
        <translation>The month file &quot;%1&quot; is damaged or was changed (%2).

Nothing of it can be read, and nothing of this month is saved while it is so. Put back a copy of the file from a backup.</translation>
    </message>
    <message>
        <source>The month file &quot;%1&quot; is damaged (%2).

The entries that can still be read are shown, read-only: nothing of this month is saved until it is repaired.

Repair keeps every entry that can still be read and keeps the damaged file beside it as a copy.</source>
        <translation>The month file &quot;%1&quot; is damaged (%2).

The entries that can still be read are shown, read-only: nothing of this month is saved until it is repaired.

Repair keeps every entry that can still be read and keeps the damaged file beside it as a copy.</translation>
    </message>
    <message>
        <source>Repair</source>
        <translation>Repair</translation>
    </message>
    <message>
        <source>Not now</source>
        <translation>Not now</translation>
    </message>
    <message>
        <source>The month file &quot;%1&quot; is repaired: %2 records kept, %3 bytes could not be read. The damaged file is kept as &quot;%4&quot;.</source>
        <translation>The month file &quot;%1&quot; is repaired: %2 records kept, %3 bytes could not be read. The damaged file is kept as &quot;%4&quot;.</translation>
    </message>
    <message>
        <source>上一個月份</source>
        <translation>Previous month</translation>
    </message>
    <message>
        <source>選擇目前的月份</source>
        <translation>Choose the month</translation>
    </message>
    <message>
        <source>下一個月份</source>
        <translation>Next month</translation>
    </message>
    <message>
        <source>今天</source>
        <translation>Today</translation>
    </message>
    <message>
        <source>回復到今天&apos;的日期</source>
        <translation>Go back to today&apos;s date</translation>
    </message>
    <message>
        <source>關於</source>
        <translation>About</translation>
    </message>
    <message>
        <source>取得關於這項程式的版本資訊。</source>
        <translation>Show the version of this program.</translation>
    </message>
    <message>
        <source>上一個年份</source>
        <translation>Previous year</translation>
    </message>
    <message>
        <source>目前的年份</source>
        <translation>The current year</translation>
    </message>
    <message>
        <source>下一個年份</source>
        <translation>Next year</translation>
    </message>
    <message>
        <source>備忘錄</source>
        <translation>Reminder</translation>
    </message>
    <message>
        <source>按下這裡來為這個日期配置備忘錄</source>
        <translation>Click here to set a reminder for this date</translation>
    </message>
    <message>
        <source>無</source>
        <translation>None</translation>
    </message>
    <message>
        <source>不&apos;要在這個日期欄內顯示任何圖示</source>
        <translation>Don&apos;t show any icon on this date</translation>
    </message>
    <message>
        <source>%1    %2</source>
        <comment>the date, then the special day&apos;s description</comment>
        <translation>%1    %2</translation>
    </message>
    <message>
        <source>      Words: %1   Characters: %2</source>
        <translation>      Words: %1   Characters: %2</translation>
    </message>
    <message>
        <source>This day was changed on the other device meanwhile; both texts are kept.</source>
        <translation>This day was changed on the other device meanwhile; both texts are kept.</translation>
    </message>
    <message>
        <source>Year at a glance</source>
        <translation>Year at a glance</translation>
    </message>
    <message>
        <source>The whole year on one page, with its figures</source>
        <translation>The whole year on one page, with its figures</translation>
    </message>
</context>
<context>
    <name>DiaryPassword</name>
    <message>
        <source>The diary is not sealed.</source>
        <translation>The diary is not sealed.</translation>
    </message>
    <message>
        <source>The diary in %1 is sealed (DATA1/%2 is), but its calstore.dat has lost the seal that opens it: it was removed or the file was replaced. Nothing is written to this diary until the seal is back. Restore a backup made after sealing (setup page, or &quot;dayvane-records restore&quot;); the restore keeps the present state as a backup first.</source>
        <translation>The diary in %1 is sealed (DATA1/%2 is), but its calstore.dat has lost the seal that opens it: it was removed or the file was replaced. Nothing is written to this diary until the seal is back. Restore a backup made after sealing (setup page, or &quot;dayvane-records restore&quot;); the restore keeps the present state as a backup first.</translation>
    </message>
</context>
<context>
    <name>EditorPictures</name>
    <message>
        <source>&quot;%1&quot; is not a picture file.</source>
        <translation>&quot;%1&quot; is not a picture file.</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is too large for a picture (more than 64 MB).</source>
        <translation>&quot;%1&quot; is too large for a picture (more than 64 MB).</translation>
    </message>
    <message>
        <source>Cannot read &quot;%1&quot;. %2</source>
        <translation>Cannot read &quot;%1&quot;. %2</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is no picture this program can show.</source>
        <translation>&quot;%1&quot; is no picture this program can show.</translation>
    </message>
    <message>
        <source>Pictures (%1)</source>
        <translation>Pictures (%1)</translation>
    </message>
    <message>
        <source>Insert picture</source>
        <translation>Insert picture</translation>
    </message>
    <message>
        <source>Picture at %1 %</source>
        <translation>Picture at %1 %</translation>
    </message>
</context>
<context>
    <name>EditorSupport</name>
    <message>
        <source>複製</source>
        <translation>Copy</translation>
    </message>
    <message>
        <source>貼上</source>
        <translation>Paste</translation>
    </message>
    <message>
        <source>Undo</source>
        <translation>Undo</translation>
    </message>
    <message>
        <source>Redo</source>
        <translation>Redo</translation>
    </message>
    <message>
        <source>Cut</source>
        <translation>Cut</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>Delete</translation>
    </message>
    <message>
        <source>Select All</source>
        <translation>Select All</translation>
    </message>
</context>
<context>
    <name>EntryRoutine</name>
    <message>
        <source>The diary folder %1 is in use by another program: %2.

Close it first, then start dayvane again.</source>
        <translation>The diary folder %1 is in use by another program: %2.

Close it first, then start dayvane again.</translation>
    </message>
    <message>
        <source>Backup made: %1</source>
        <translation>Backup made: %1</translation>
    </message>
    <message>
        <source>No backup was made at start-up: %1</source>
        <translation>No backup was made at start-up: %1</translation>
    </message>
    <message>
        <source>Left out: %1</source>
        <translation>Left out: %1</translation>
    </message>
</context>
<context>
    <name>FindPage</name>
    <message>
        <source>  正在尋找 -&gt;  </source>
        <translation>  Searching -&gt;  </translation>
    </message>
    <message>
        <source>  發現 -&gt;  </source>
        <translation>  Found -&gt;  </translation>
    </message>
    <message>
        <source>大小寫視為相異</source>
        <translation>Match case</translation>
    </message>
    <message>
        <source>從:</source>
        <translation>From:</translation>
    </message>
    <message>
        <source>到:</source>
        <translation>To:</translation>
    </message>
    <message>
        <source>尋找目標:</source>
        <translation>Find what:</translation>
    </message>
    <message>
        <source>尋找</source>
        <translation>Find</translation>
    </message>
    <message>
        <source>開始搜尋</source>
        <translation>Start searching</translation>
    </message>
    <message>
        <source>尋找下一個</source>
        <translation>Find next</translation>
    </message>
    <message>
        <source>檢視下一個片語</source>
        <translation>Show the next match</translation>
    </message>
    <message>
        <source>沒有發現相同的。</source>
        <translation>No matches found.</translation>
    </message>
    <message>
        <source>搜尋</source>
        <translation>Find</translation>
    </message>
    <message>
        <source>Whole words only</source>
        <translation>Whole words only</translation>
    </message>
    <message>
        <source>Regular expression</source>
        <translation>Regular expression</translation>
    </message>
    <message>
        <source>The phrase is a pattern, such as \d+:\d\d for a time of day</source>
        <translation>The phrase is a pattern, such as \d+:\d\d for a time of day</translation>
    </message>
    <message>
        <source>%1 matches so far…</source>
        <translation>%1 matches so far…</translation>
    </message>
    <message>
        <source>No matches</source>
        <translation>No matches</translation>
    </message>
    <message>
        <source>%1 matches on %2 days</source>
        <translation>%1 matches on %2 days</translation>
    </message>
    <message>
        <source>%1/%2: %3</source>
        <translation>%1/%2: %3</translation>
    </message>
    <message>
        <source>Warning</source>
        <translation>Warning</translation>
    </message>
    <message>
        <source>These months could not be read and were not searched:
%1</source>
        <translation>These months could not be read and were not searched:
%1</translation>
    </message>
</context>
<context>
    <name>IconConfigGroup</name>
    <message>
        <source>把六個圖示換回程式附帶的圖片（換下的圖片保存在 Images/replaced）</source>
        <translation>Put the six shipped pictures back (the pictures they replace are kept in Images/replaced)</translation>
    </message>
    <message>
        <source>選一個圖片檔案，再按要替換的圖示；或先按圖示，再選檔案。按「應用」後生效。</source>
        <translation>Choose a picture file, then click the icon it should replace; or click the icon first, then choose the file. Changes take effect when you click &quot;Apply&quot;.</translation>
    </message>
    <message>
        <source>圖示組態設定</source>
        <translation>Day icons</translation>
    </message>
    <message>
        <source>應用</source>
        <translation>Apply</translation>
    </message>
    <message>
        <source>預設圖示</source>
        <translation>Default icons</translation>
    </message>
</context>
<context>
    <name>ImportDialog</name>
    <message>
        <source>Import</source>
        <translation>Import</translation>
    </message>
    <message>
        <source>RedNotebook (its data folder)</source>
        <translation>RedNotebook (its data folder)</translation>
    </message>
    <message>
        <source>Day One (a JSON export, .zip)</source>
        <translation>Day One (a JSON export, .zip)</translation>
    </message>
    <message>
        <source>jrnl (a JSON export)</source>
        <translation>jrnl (a JSON export)</translation>
    </message>
    <message>
        <source>A folder of Markdown or text files, one a day</source>
        <translation>A folder of Markdown or text files, one a day</translation>
    </message>
    <message>
        <source>Dayvane (a JSON export)</source>
        <translation>Dayvane (a JSON export)</translation>
    </message>
    <message>
        <source>From:</source>
        <translation>From:</translation>
    </message>
    <message>
        <source>Browse...</source>
        <translation>Browse...</translation>
    </message>
    <message>
        <source>Where:</source>
        <translation>Where:</translation>
    </message>
    <message>
        <source>Preview</source>
        <translation>Preview</translation>
    </message>
    <message>
        <source>Nothing is written before you have seen the preview and chosen Import.</source>
        <translation>Nothing is written before you have seen the preview and chosen Import.</translation>
    </message>
    <message>
        <source>Import from</source>
        <translation>Import from</translation>
    </message>
    <message>
        <source>Day One export (*.zip)</source>
        <translation>Day One export (*.zip)</translation>
    </message>
    <message>
        <source>JSON (*.json)</source>
        <translation>JSON (*.json)</translation>
    </message>
    <message>
        <source>Choose where the diary to import is.</source>
        <translation>Choose where the diary to import is.</translation>
    </message>
    <message>
        <source>Reading the diary to import...</source>
        <translation>Reading the diary to import...</translation>
    </message>
    <message>
        <source>It cannot be read: %1</source>
        <translation>It cannot be read: %1</translation>
    </message>
    <message>
        <source>Importing...</source>
        <translation>Importing...</translation>
    </message>
    <message>
        <source>The import stopped: %1

The months written before are whole; importing again adds the rest.</source>
        <translation>The import stopped: %1

The months written before are whole; importing again adds the rest.</translation>
    </message>
</context>
<context>
    <name>IniFile</name>
    <message>
        <source>Cannot read %1: %2.</source>
        <translation>Cannot read %1: %2.</translation>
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
        <translation>The name &quot;%1&quot; is not valid UTF-8; it cannot be used. Rename it or give another name.</translation>
    </message>
    <message>
        <source>%1 names &quot;%2&quot;, which is not valid UTF-8; it cannot be used. Rename it or give another name.</source>
        <translation>%1 names &quot;%2&quot;, which is not valid UTF-8; it cannot be used. Rename it or give another name.</translation>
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
        <translation>On this day</translation>
    </message>
    <message>
        <source>%1 (29 Feb)</source>
        <translation>%1 (29 Feb)</translation>
    </message>
    <message>
        <source>(no text)</source>
        <translation>(no text)</translation>
    </message>
    <message>
        <source>Nothing on this day in earlier years.</source>
        <translation>Nothing on this day in earlier years.</translation>
    </message>
</context>
<context>
    <name>OptionsGroup</name>
    <message>
        <source>選項</source>
        <translation>Options</translation>
    </message>
    <message>
        <source>啟動時顯示片語訊息</source>
        <translation>Show a saying at start-up</translation>
    </message>
    <message>
        <source>如果您要勾選，當這項程式開始時將會跳出片語訊息</source>
        <translation>When ticked, a saying pops up each time the program starts</translation>
    </message>
    <message>
        <source>當表格組織被填滿時強調</source>
        <translation>Highlight days with entries</translation>
    </message>
    <message>
        <source>包含在日記項目所強調顯示黃色的日子</source>
        <translation>Days that have a diary entry are shown in yellow</translation>
    </message>
    <message>
        <source>在啟動時備份</source>
        <translation>Back up at start-up</translation>
    </message>
    <message>
        <source>當這項程式開始執行時，備份目前的資訊</source>
        <translation>Back up the current data each time the program starts</translation>
    </message>
    <message>
        <source>於啟動顯示 Dayvane 日記本</source>
        <translation>Start Dayvane when I log in</translation>
    </message>
    <message>
        <source>於開始程式集啟動內放置 Dayvane 日記本</source>
        <translation>Add Dayvane to the programs that start with your session</translation>
    </message>
    <message>
        <source>當關閉時縮小到工具列</source>
        <translation>Minimize to the tray when closed</translation>
    </message>
    <message>
        <source>介面語言:</source>
        <translation>Language:</translation>
    </message>
    <message>
        <source>跟隨系統</source>
        <translation>System default</translation>
    </message>
    <message>
        <source>程式介面的語言，下次啟動時生效</source>
        <translation>The language of the program&apos;s interface; takes effect the next time it starts</translation>
    </message>
    <message>
        <source>「%1」無法設定：%2</source>
        <translation>&quot;%1&quot; could not be set: %2</translation>
    </message>
    <message>
        <source>Show On this day beside the entry</source>
        <translation>Show On this day beside the entry</translation>
    </message>
    <message>
        <source>Lists what you wrote on the same date in earlier years</source>
        <translation>Lists what you wrote on the same date in earlier years</translation>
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
        <translation>An earlier change of the password was not finished, and %1 does not say how to finish it (the stored password matches neither side). Nothing was written.</translation>
    </message>
    <message>
        <source>an interrupted restore was finished</source>
        <translation>an interrupted restore was finished</translation>
    </message>
    <message>
        <source>the unpacked files of an interrupted restore were removed</source>
        <translation>the unpacked files of an interrupted restore were removed</translation>
    </message>
    <message>
        <source>an interrupted change of password was finished</source>
        <translation>an interrupted change of password was finished</translation>
    </message>
    <message>
        <source>an interrupted change of password was undone</source>
        <translation>an interrupted change of password was undone</translation>
    </message>
</context>
<context>
    <name>PhraseFinder</name>
    <message>
        <source>This regular expression is not valid: %1 (at character %2).</source>
        <translation>This regular expression is not valid: %1 (at character %2).</translation>
    </message>
</context>
<context>
    <name>ProductInfo</name>
    <message>
        <source>Dayvane 專業版</source>
        <translation>Dayvane Pro</translation>
    </message>
    <message>
        <source>建號 6</source>
        <translation>Build 6</translation>
    </message>
</context>
<context>
    <name>RecordsTool</name>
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
        <source>export needs --from, --to and --format.</source>
        <translation>export needs --from, --to and --format.</translation>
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
        <source>--lang takes zh_TW or en.</source>
        <translation>--lang takes zh_TW or en.</translation>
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
        <translation>it is not a regular file</translation>
    </message>
    <message>
        <source>it is a link to nothing</source>
        <translation>it is a link to nothing</translation>
    </message>
</context>
<context>
    <name>ReportExport</name>
    <message>
        <source>Cannot write file &quot;%1&quot;. %2</source>
        <translation>Cannot write file &quot;%1&quot;. %2</translation>
    </message>
    <message>
        <source>Cannot create file &quot;%1&quot;. %2</source>
        <translation>Cannot create file &quot;%1&quot;. %2</translation>
    </message>
</context>
<context>
    <name>ReportPage</name>
    <message>
        <source>選擇開始日期</source>
        <translation>Choose the first date</translation>
    </message>
    <message>
        <source>選擇結束日期</source>
        <translation>Choose the last date</translation>
    </message>
    <message>
        <source>建立</source>
        <translation>Create</translation>
    </message>
    <message>
        <source>建立這個報告</source>
        <translation>Create the report</translation>
    </message>
    <message>
        <source>清除</source>
        <translation>Clear</translation>
    </message>
    <message>
        <source>清除這個報告視窗</source>
        <translation>Clear the report</translation>
    </message>
    <message>
        <source>列印</source>
        <translation>Print</translation>
    </message>
    <message>
        <source>列印這個報告視窗說明主題</source>
        <translation>Print the report</translation>
    </message>
    <message>
        <source>預覽</source>
        <translation>Preview</translation>
    </message>
    <message>
        <source>預覽列印這個報告視窗</source>
        <translation>Preview the printed report</translation>
    </message>
    <message>
        <source>輸出</source>
        <translation>Export</translation>
    </message>
    <message>
        <source>儲存這個報告視窗說明主題到磁碟檔案</source>
        <translation>Save the report to a file</translation>
    </message>
    <message>
        <source>從:</source>
        <translation>From:</translation>
    </message>
    <message>
        <source>到:</source>
        <translation>To:</translation>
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
        <translation>Rich Text Format (*.rtf)</translation>
    </message>
    <message>
        <source>  The first day was after the last day: the report runs from %1 to %2.</source>
        <translation>  The first day was after the last day: the report runs from %1 to %2.</translation>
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
        <translation>Plain text (*.txt)</translation>
    </message>
    <message>
        <source>Characters: %1</source>
        <translation>Characters: %1</translation>
    </message>
    <message>
        <source>Print</source>
        <translation>Print</translation>
    </message>
    <message>
        <source>The report is empty: there is nothing to print. Choose the days and press &quot;%1&quot; first.</source>
        <translation>The report is empty: there is nothing to print. Choose the days and press &quot;%1&quot; first.</translation>
    </message>
</context>
<context>
    <name>SayingBox</name>
    <message>
        <source>今日的思維諺語</source>
        <translation>Thought for the day</translation>
    </message>
</context>
<context>
    <name>Seal</name>
    <message>
        <source>The encryption library cannot be started.</source>
        <translation>The encryption library cannot be started.</translation>
    </message>
    <message>
        <source>There is not enough memory to check the password.</source>
        <translation>There is not enough memory to check the password.</translation>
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
        <translation>Default font</translation>
    </message>
    <message>
        <source>定義預設的字型來使用在這個編輯視窗</source>
        <translation>Choose the font that new entries start with</translation>
    </message>
    <message>
        <source>立即備份</source>
        <translation>Back up now</translation>
    </message>
    <message>
        <source>立即備份所有的程式資料</source>
        <translation>Back up all of the program&apos;s data now</translation>
    </message>
    <message>
        <source>Restore...</source>
        <translation>Restore...</translation>
    </message>
    <message>
        <source>Lists the backups and restores one of them</source>
        <translation>Lists the backups and restores one of them</translation>
    </message>
    <message>
        <source>Making a backup...</source>
        <translation>Making a backup...</translation>
    </message>
    <message>
        <source>No backup was made: %1</source>
        <translation>No backup was made: %1</translation>
    </message>
    <message>
        <source>Backup made: %1</source>
        <translation>Backup made: %1</translation>
    </message>
    <message>
        <source>Restore</source>
        <translation>Restore</translation>
    </message>
    <message>
        <source>Restoring the backup...</source>
        <translation>Restoring the backup...</translation>
    </message>
    <message>
        <source>The backup was not restored: %1</source>
        <translation>The backup was not restored: %1</translation>
    </message>
    <message>
        <source>Reading the backup...</source>
        <translation>Reading the backup...</translation>
    </message>
    <message>
        <source>Replace the diary with the backup %1?

%2

The present state is backed up first.</source>
        <translation>Replace the diary with the backup %1?

%2

The present state is backed up first.</translation>
    </message>
    <message>
        <source>Backup folder...</source>
        <translation>Backup folder...</translation>
    </message>
    <message>
        <source>Choose the folder the backups go to (an external drive, say)</source>
        <translation>Choose the folder the backups go to (an external drive, say)</translation>
    </message>
    <message>
        <source>Folder of the backups</source>
        <translation>Folder of the backups</translation>
    </message>
    <message>
        <source>The backup folder was not changed: %1</source>
        <translation>The backup folder was not changed: %1</translation>
    </message>
    <message>
        <source>  Backups now go to %1</source>
        <translation>  Backups now go to %1</translation>
    </message>
    <message>
        <source>last backup %1</source>
        <translation>last backup %1</translation>
    </message>
    <message>
        <source>no backup there yet</source>
        <translation>no backup there yet</translation>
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
        <translation>Special days</translation>
    </message>
    <message>
        <source>描述:</source>
        <translation>Name:</translation>
    </message>
    <message>
        <source>描述這個紀念日</source>
        <translation>Describe this special day</translation>
    </message>
    <message>
        <source>選擇屬於紀念日的日期</source>
        <translation>Choose the date of the special day</translation>
    </message>
    <message>
        <source>紀念日清單</source>
        <translation>The special days</translation>
    </message>
    <message>
        <source>增加</source>
        <translation>Add</translation>
    </message>
    <message>
        <source>增加紀念日的定義</source>
        <translation>Add the special day</translation>
    </message>
    <message>
        <source>刪除</source>
        <translation>Delete</translation>
    </message>
    <message>
        <source>移除所選取的紀念日</source>
        <translation>Remove the selected special day</translation>
    </message>
    <message>
        <source>Type a description of the special day first.</source>
        <translation>Type a description of the special day first.</translation>
    </message>
</context>
<context>
    <name>SpellGroup</name>
    <message>
        <source>Spelling</source>
        <translation>Spelling</translation>
    </message>
    <message>
        <source>Mark misspelt words as I type</source>
        <translation>Mark misspelt words as I type</translation>
    </message>
    <message>
        <source>Underlines the words the dictionary does not know in the diary, notes and to-do editors; Chinese, Japanese and Korean text is never marked</source>
        <translation>Underlines the words the dictionary does not know in the diary, notes and to-do editors; Chinese, Japanese and Korean text is never marked</translation>
    </message>
    <message>
        <source>Dictionary:</source>
        <translation>Dictionary:</translation>
    </message>
    <message>
        <source>No dictionary is installed (for English: the hunspell-en-us package)</source>
        <translation>No dictionary is installed (for English: the hunspell-en-us package)</translation>
    </message>
    <message>
        <source>The dictionary the editors&apos; words are checked against</source>
        <translation>The dictionary the editors&apos; words are checked against</translation>
    </message>
    <message>
        <source>%1 (not installed)</source>
        <translation>%1 (not installed)</translation>
    </message>
    <message>
        <source>Same as the interface</source>
        <translation>Same as the interface</translation>
    </message>
</context>
<context>
    <name>SpellMenu</name>
    <message>
        <source>(No suggestions)</source>
        <translation>(No suggestions)</translation>
    </message>
    <message>
        <source>Add to dictionary</source>
        <translation>Add to dictionary</translation>
    </message>
</context>
<context>
    <name>TAboutBox</name>
    <message>
        <source>關於</source>
        <translation>About</translation>
    </message>
    <message>
        <source>請拜訪我們的網域位置</source>
        <translation>Visit our website</translation>
    </message>
    <message>
        <source>傳送電子郵件給我們</source>
        <translation>Send us an e-mail</translation>
    </message>
    <message>
        <source>確定</source>
        <translation>OK</translation>
    </message>
</context>
<context>
    <name>TDataFile</name>
    <message>
        <source>Cannot open the folder &quot;%1&quot;: %2</source>
        <translation>Cannot open the folder &quot;%1&quot;: %2</translation>
    </message>
    <message>
        <source>Cannot lock the folder &quot;%1&quot;: %2</source>
        <translation>Cannot lock the folder &quot;%1&quot;: %2</translation>
    </message>
    <message>
        <source>The folder &quot;%1&quot; is being changed by another program; try again.</source>
        <translation>The folder &quot;%1&quot; is being changed by another program; try again.</translation>
    </message>
    <message>
        <source>Cannot create &quot;%1&quot;: it is a symbolic link to a missing file.</source>
        <translation>Cannot create &quot;%1&quot;: it is a symbolic link to a missing file.</translation>
    </message>
    <message>
        <source>a record header cannot be read</source>
        <translation>a record header cannot be read</translation>
    </message>
    <message>
        <source>a record claims more data than the file holds</source>
        <translation>a record claims more data than the file holds</translation>
    </message>
    <message>
        <source>the file ends inside a record header</source>
        <translation>the file ends inside a record header</translation>
    </message>
    <message>
        <source>its seal does not open</source>
        <translation>its seal does not open</translation>
    </message>
    <message>
        <source>The file &quot;%1&quot; is damaged or was changed: its seal does not open.</source>
        <translation>The file &quot;%1&quot; is damaged or was changed: its seal does not open.</translation>
    </message>
    <message>
        <source>The file &quot;%1&quot; is damaged: %2 at byte %3.</source>
        <translation>The file &quot;%1&quot; is damaged: %2 at byte %3.</translation>
    </message>
    <message>
        <source>Cannot write to disk</source>
        <translation>Cannot write to disk</translation>
    </message>
    <message>
        <source>The seal of &quot;%1&quot; cannot change inside a batch.</source>
        <translation>The seal of &quot;%1&quot; cannot change inside a batch.</translation>
    </message>
    <message>
        <source>%1 at byte %2</source>
        <translation>%1 at byte %2</translation>
    </message>
    <message>
        <source>No such file: %1</source>
        <translation>No such file: %1</translation>
    </message>
    <message>
        <source>The file &quot;%1&quot; is sealed: a sealed file cannot be repaired.</source>
        <translation>The file &quot;%1&quot; is sealed: a sealed file cannot be repaired.</translation>
    </message>
    <message>
        <source>Cannot keep a copy of</source>
        <translation>Cannot keep a copy of</translation>
    </message>
</context>
<context>
    <name>TDiary</name>
    <message>
        <source>狀態列</source>
        <translation>Status bar</translation>
    </message>
    <message>
        <source>日記</source>
        <translation>Diary</translation>
    </message>
    <message>
        <source>組織</source>
        <translation>Organizer</translation>
    </message>
    <message>
        <source>備忘錄</source>
        <translation>Notes</translation>
    </message>
    <message>
        <source>尋找</source>
        <translation>Find</translation>
    </message>
    <message>
        <source>配置</source>
        <translation>Setup</translation>
    </message>
    <message>
        <source>記錄</source>
        <translation>Report</translation>
    </message>
    <message>
        <source>Show</source>
        <translation>Show</translation>
    </message>
    <message>
        <source>Quit</source>
        <translation>Quit</translation>
    </message>
    <message>
        <source>The backup is restored.</source>
        <translation>The backup is restored.</translation>
    </message>
    <message>
        <source>The backup is restored. Its diary has another password than the one given at start-up, so Dayvane ends now; start it again and give the restored diary&apos;s password.</source>
        <translation>The backup is restored. Its diary has another password than the one given at start-up, so Dayvane ends now; start it again and give the restored diary&apos;s password.</translation>
    </message>
    <message>
        <source>Find (%1)</source>
        <translation>Find (%1)</translation>
    </message>
    <message>
        <source>%1 (%2)</source>
        <translation>%1 (%2)</translation>
    </message>
    <message>
        <source>Save now: %1</source>
        <translation>Save now: %1</translation>
    </message>
    <message>
        <source>%1 was not merged: %2</source>
        <translation>%1 was not merged: %2</translation>
    </message>
    <message>
        <source>Conflict copies from a file-sync program were found in the diary folder.</source>
        <translation>Conflict copies from a file-sync program were found in the diary folder.</translation>
    </message>
    <message>
        <source>Changes from the other device were merged.</source>
        <translation>Changes from the other device were merged.</translation>
    </message>
    <message>
        <source>Conflict copies from a file-sync program do not open with this diary&apos;s password.</source>
        <translation>Conflict copies from a file-sync program do not open with this diary&apos;s password.</translation>
    </message>
</context>
<context>
    <name>TEntryToolbar</name>
    <message>
        <source>選擇字型</source>
        <translation>Font</translation>
    </message>
    <message>
        <source>粗體</source>
        <translation>Bold</translation>
    </message>
    <message>
        <source>斜體</source>
        <translation>Italic</translation>
    </message>
    <message>
        <source>底線</source>
        <translation>Underline</translation>
    </message>
    <message>
        <source>刪除線</source>
        <translation>Strikeout</translation>
    </message>
    <message>
        <source>向左對齊</source>
        <translation>Align left</translation>
    </message>
    <message>
        <source>置中</source>
        <translation>Center</translation>
    </message>
    <message>
        <source>向右對齊</source>
        <translation>Align right</translation>
    </message>
    <message>
        <source>題標</source>
        <translation>Bullets</translation>
    </message>
    <message>
        <source>Text colour</source>
        <translation>Text colour</translation>
    </message>
    <message>
        <source>%1 (%2)</source>
        <translation>%1 (%2)</translation>
    </message>
    <message>
        <source>Insert picture…</source>
        <translation>Insert picture…</translation>
    </message>
</context>
<context>
    <name>TForm1</name>
    <message>
        <source>密碼並不符合。</source>
        <translation>The password does not match.</translation>
    </message>
    <message>
        <source>日記本資料轉換程式</source>
        <translation>Diary data converter</translation>
    </message>
    <message>
        <source>警告</source>
        <translation>Warning</translation>
    </message>
    <message>
        <source>密碼</source>
        <translation>Password</translation>
    </message>
    <message>
        <source>開始</source>
        <translation>Start</translation>
    </message>
</context>
<context>
    <name>TNotifyForm</name>
    <message>
        <source>備忘錄配置</source>
        <translation>Set a reminder</translation>
    </message>
    <message>
        <source>請在目前的日期表格內輸入訊息:</source>
        <translation>Type the reminder for this date:</translation>
    </message>
    <message>
        <source>確定</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>訊息太長：最多 %1 個位元組，目前有 %2 個。</source>
        <translation>The message is too long: at most %1 bytes, it has %2.</translation>
    </message>
    <message>
        <source>所有 %1 個備忘錄位置都已使用，這個備忘錄沒有存入。</source>
        <translation>All %1 reminder slots are in use; this reminder was not saved.</translation>
    </message>
    <message>
        <source>Reminder for %1:</source>
        <translation>Reminder for %1:</translation>
    </message>
</context>
<context>
    <name>TOrganizerPage</name>
    <message>
        <source>密碼</source>
        <translation>Passwords</translation>
    </message>
    <message>
        <source>顯示密碼</source>
        <translation>Show passwords</translation>
    </message>
    <message>
        <source>顯示密碼欄的內容</source>
        <translation>Show what the Password column holds</translation>
    </message>
    <message>
        <source>檢視清單</source>
        <translation>To-do list</translation>
    </message>
</context>
<context>
    <name>TPasswdDlg</name>
    <message>
        <source>Dayvane 中文版</source>
        <translation>Dayvane</translation>
    </message>
    <message>
        <source>輸入您的密碼來繼續:</source>
        <translation>Enter your password to continue:</translation>
    </message>
    <message>
        <source>確定</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Wrong password.</source>
        <translation>Wrong password.</translation>
    </message>
</context>
<context>
    <name>TPasswordGroup</name>
    <message>
        <source>加密保護（建議）</source>
        <translation>Encrypt the diary (recommended)</translation>
    </message>
    <message>
        <source>勾選時日記檔案以密碼真正加密，不勾選時只是打亂，懂得方法的人仍能讀取。</source>
        <translation>When ticked, the diary files are truly encrypted with the password; when not, they are only scrambled, and anyone who knows how can read them.</translation>
    </message>
    <message>
        <source>變更密碼</source>
        <translation>Change password</translation>
    </message>
    <message>
        <source>設定密碼: </source>
        <translation>Password: </translation>
    </message>
    <message>
        <source>重複輸入: </source>
        <translation>Repeat: </translation>
    </message>
    <message>
        <source>應用</source>
        <translation>Apply</translation>
    </message>
    <message>
        <source>當您按下這個按鍵，新的密碼將會被應用</source>
        <translation>Click this button to put the new password into effect</translation>
    </message>
    <message>
        <source>轉換資料中...</source>
        <translation>Converting data...</translation>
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
        <translation>No password is set.</translation>
    </message>
    <message>
        <source>A password is set; the diary is sealed.</source>
        <translation>A password is set; the diary is sealed.</translation>
    </message>
    <message>
        <source>A password is set; the diary is not sealed.</source>
        <translation>A password is set; the diary is not sealed.</translation>
    </message>
    <message>
        <source>  Password set; the diary is sealed.</source>
        <translation>  Password set; the diary is sealed.</translation>
    </message>
    <message>
        <source>  Password set.</source>
        <translation>  Password set.</translation>
    </message>
    <message>
        <source>  Password removed.</source>
        <translation>  Password removed.</translation>
    </message>
    <message>
        <source>  No password is set.</source>
        <translation>  No password is set.</translation>
    </message>
    <message>
        <source>  Password changed; the diary is sealed.</source>
        <translation>  Password changed; the diary is sealed.</translation>
    </message>
    <message>
        <source>  Password changed.</source>
        <translation>  Password changed.</translation>
    </message>
    <message>
        <source>  The diary is sealed with its password.</source>
        <translation>  The diary is sealed with its password.</translation>
    </message>
    <message>
        <source>  The diary is no longer sealed; its password stays.</source>
        <translation>  The diary is no longer sealed; its password stays.</translation>
    </message>
    <message>
        <source>  The password is unchanged.</source>
        <translation>  The password is unchanged.</translation>
    </message>
    <message>
        <source>Remove the password</source>
        <translation>Remove the password</translation>
    </message>
    <message>
        <source>Both fields are empty: remove the password?

The diary then opens without a question and its files are no longer protected.</source>
        <translation>Both fields are empty: remove the password?

The diary then opens without a question and its files are no longer protected.</translation>
    </message>
    <message>
        <source>Seal the diary</source>
        <translation>Seal the diary</translation>
    </message>
    <message>
        <source>The backup folder %1 holds %2 backup(s) made before sealing. Each holds the password and the diary scrambled only: anyone with a copy reads it.

Remove them once the diary is sealed? Without that the diary is not sealed.</source>
        <translation>The backup folder %1 holds %2 backup(s) made before sealing. Each holds the password and the diary scrambled only: anyone with a copy reads it.

Remove them once the diary is sealed? Without that the diary is not sealed.</translation>
    </message>
    <message>
        <source>The backup folder %1 holds %2 backup(s) made before sealing; each gives the password away. Remove them, or keep them where nobody else can read them.</source>
        <translation>The backup folder %1 holds %2 backup(s) made before sealing; each gives the password away. Remove them, or keep them where nobody else can read them.</translation>
    </message>
    <message>
        <source>Change the password</source>
        <translation>Change the password</translation>
    </message>
    <message>
        <source>The backups in %1 still open with the old password, and with them today&apos;s files, since the data key stays the same.

Rotate the data key too? Every data file is then encrypted again under a new key; the old backups open only the diary as it was when they were made.</source>
        <translation>The backups in %1 still open with the old password, and with them today&apos;s files, since the data key stays the same.

Rotate the data key too? Every data file is then encrypted again under a new key; the old backups open only the diary as it was when they were made.</translation>
    </message>
</context>
<context>
    <name>TStringGrid</name>
    <message>
        <source>描述</source>
        <translation>Description</translation>
    </message>
    <message>
        <source>名稱</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>密碼</source>
        <translation>Password</translation>
    </message>
</context>
<context>
    <name>TStringsCalendar</name>
    <message>
        <source>日</source>
        <translation>Sun</translation>
    </message>
    <message>
        <source>一</source>
        <translation>Mon</translation>
    </message>
    <message>
        <source>二</source>
        <translation>Tue</translation>
    </message>
    <message>
        <source>三</source>
        <translation>Wed</translation>
    </message>
    <message>
        <source>四</source>
        <translation>Thu</translation>
    </message>
    <message>
        <source>五</source>
        <translation>Fri</translation>
    </message>
    <message>
        <source>六</source>
        <translation>Sat</translation>
    </message>
</context>
<context>
    <name>Transfer</name>
    <message>
        <source>Cannot write &quot;%1&quot;: %2</source>
        <translation>Cannot write &quot;%1&quot;: %2</translation>
    </message>
    <message>
        <source>Cannot make the folder &quot;%1&quot;.</source>
        <translation>Cannot make the folder &quot;%1&quot;.</translation>
    </message>
    <message>
        <source>Days with a new entry: %1</source>
        <translation>Days with a new entry: %1</translation>
    </message>
    <message>
        <source>Days that would get a new entry: %1</source>
        <translation>Days that would get a new entry: %1</translation>
    </message>
    <message>
        <source>Days with text appended: %1</source>
        <translation>Days with text appended: %1</translation>
    </message>
    <message>
        <source>Days that would get text appended: %1</source>
        <translation>Days that would get text appended: %1</translation>
    </message>
    <message>
        <source>Entries already in the diary: %1</source>
        <translation>Entries already in the diary: %1</translation>
    </message>
    <message>
        <source>Entries or files skipped: %1</source>
        <translation>Entries or files skipped: %1</translation>
    </message>
    <message>
        <source>the text is not UTF-8 (unknown encoding); the file is skipped</source>
        <translation>the text is not UTF-8 (unknown encoding); the file is skipped</translation>
    </message>
    <message>
        <source>malformed JSON (%1); the file is skipped</source>
        <translation>malformed JSON (%1); the file is skipped</translation>
    </message>
    <message>
        <source>the JSON document is not an object; the file is skipped</source>
        <translation>the JSON document is not an object; the file is skipped</translation>
    </message>
    <message>
        <source>a link, not read</source>
        <translation>a link, not read</translation>
    </message>
    <message>
        <source>not a regular file</source>
        <translation>not a regular file</translation>
    </message>
    <message>
        <source>larger than %1 MiB</source>
        <translation>larger than %1 MiB</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is not a folder.</source>
        <translation>&quot;%1&quot; is not a folder.</translation>
    </message>
    <message>
        <source>the name is not a month; the file is skipped</source>
        <translation>the name is not a month; the file is skipped</translation>
    </message>
    <message>
        <source>cannot be read: %1; the file is skipped</source>
        <translation>cannot be read: %1; the file is skipped</translation>
    </message>
    <message>
        <source>malformed (%1); the file is skipped</source>
        <translation>malformed (%1); the file is skipped</translation>
    </message>
    <message>
        <source>not a month of days; the file is skipped</source>
        <translation>not a month of days; the file is skipped</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is not a day of %2-%3; the day is skipped</source>
        <translation>&quot;%1&quot; is not a day of %2-%3; the day is skipped</translation>
    </message>
    <message>
        <source>the day is not a set of text and categories; it is skipped</source>
        <translation>the day is not a set of text and categories; it is skipped</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is not a Day One export (a zip): %2</source>
        <translation>&quot;%1&quot; is not a Day One export (a zip): %2</translation>
    </message>
    <message>
        <source>the archive is damaged (%1); the rest is skipped</source>
        <translation>the archive is damaged (%1); the rest is skipped</translation>
    </message>
    <message>
        <source>a member outside the archive&apos;s folder; skipped</source>
        <translation>a member outside the archive&apos;s folder; skipped</translation>
    </message>
    <message>
        <source>not a regular file; skipped</source>
        <translation>not a regular file; skipped</translation>
    </message>
    <message>
        <source>larger than %1 MiB; skipped</source>
        <translation>larger than %1 MiB; skipped</translation>
    </message>
    <message>
        <source>cannot be unpacked (%1); skipped</source>
        <translation>cannot be unpacked (%1); skipped</translation>
    </message>
    <message>
        <source>cannot be read: %1; skipped</source>
        <translation>cannot be read: %1; skipped</translation>
    </message>
    <message>
        <source>&quot;%1&quot; does not exist.</source>
        <translation>&quot;%1&quot; does not exist.</translation>
    </message>
    <message>
        <source>entry %1: &quot;%2&quot; is not a date; the entry is skipped</source>
        <translation>entry %1: &quot;%2&quot; is not a date; the entry is skipped</translation>
    </message>
    <message>
        <source>entry %1: unknown time zone &quot;%2&quot;; its day is taken in UTC</source>
        <translation>entry %1: unknown time zone &quot;%2&quot;; its day is taken in UTC</translation>
    </message>
    <message>
        <source>entry %1: the date is outside the years 1 to 9999; skipped</source>
        <translation>entry %1: the date is outside the years 1 to 9999; skipped</translation>
    </message>
    <message>
        <source>no *.json file in the export</source>
        <translation>no *.json file in the export</translation>
    </message>
    <message>
        <source>Cannot read &quot;%1&quot;: %2</source>
        <translation>Cannot read &quot;%1&quot;: %2</translation>
    </message>
    <message>
        <source>entry %1: &quot;%2&quot; is not a time; the entry is skipped</source>
        <translation>entry %1: &quot;%2&quot; is not a time; the entry is skipped</translation>
    </message>
    <message>
        <source>the name&apos;s date is not a day; the file is skipped</source>
        <translation>the name&apos;s date is not a day; the file is skipped</translation>
    </message>
    <message>
        <source>not a Dayvane diary export; the file is skipped</source>
        <translation>not a Dayvane diary export; the file is skipped</translation>
    </message>
    <message>
        <source>day %1: &quot;%2&quot; is not a date; skipped</source>
        <translation>day %1: &quot;%2&quot; is not a date; skipped</translation>
    </message>
    <message>
        <source>day %1: the RTF is not Base64; skipped</source>
        <translation>day %1: the RTF is not Base64; skipped</translation>
    </message>
</context>
<context>
    <name>TransferButtons</name>
    <message>
        <source>Import...</source>
        <translation>Import...</translation>
    </message>
    <message>
        <source>Brings in the entries of RedNotebook, Day One, jrnl or a folder of Markdown files</source>
        <translation>Brings in the entries of RedNotebook, Day One, jrnl or a folder of Markdown files</translation>
    </message>
    <message>
        <source>Export diary...</source>
        <translation>Export diary...</translation>
    </message>
    <message>
        <source>Writes the whole diary as JSON or as a folder of Markdown files</source>
        <translation>Writes the whole diary as JSON or as a folder of Markdown files</translation>
    </message>
    <message>
        <source>Imported. Days with a new entry: %1; with text appended: %2; skipped: %3.</source>
        <translation>Imported. Days with a new entry: %1; with text appended: %2; skipped: %3.</translation>
    </message>
    <message>
        <source>JSON (everything but the organizer)</source>
        <translation>JSON (everything but the organizer)</translation>
    </message>
    <message>
        <source>JSON with the organizer (its grid holds your passwords)</source>
        <translation>JSON with the organizer (its grid holds your passwords)</translation>
    </message>
    <message>
        <source>A folder of Markdown files</source>
        <translation>A folder of Markdown files</translation>
    </message>
    <message>
        <source>Export diary</source>
        <translation>Export diary</translation>
    </message>
    <message>
        <source>Format:</source>
        <translation>Format:</translation>
    </message>
    <message>
        <source>Export the diary into</source>
        <translation>Export the diary into</translation>
    </message>
    <message>
        <source>Export the diary as</source>
        <translation>Export the diary as</translation>
    </message>
    <message>
        <source>JSON (*.json)</source>
        <translation>JSON (*.json)</translation>
    </message>
    <message>
        <source>Exporting the diary...</source>
        <translation>Exporting the diary...</translation>
    </message>
    <message>
        <source>The diary was not exported: %1</source>
        <translation>The diary was not exported: %1</translation>
    </message>
    <message>
        <source>Days exported: %1, to %2</source>
        <translation>Days exported: %1, to %2</translation>
    </message>
</context>
<context>
    <name>WorkDir</name>
    <message>
        <source>%1 is not a regular file; it was not read.</source>
        <translation>%1 is not a regular file; it was not read.</translation>
    </message>
    <message>
        <source>The file cannot be removed:</source>
        <translation>The file cannot be removed:</translation>
    </message>
    <message>
        <source>The folder cannot be created:</source>
        <translation>The folder cannot be created:</translation>
    </message>
    <message>
        <source>%1 is not a plain folder of this user (a link, a file or another user&apos;s folder); nothing was done there.</source>
        <translation>%1 is not a plain folder of this user (a link, a file or another user&apos;s folder); nothing was done there.</translation>
    </message>
    <message>
        <source>The folder cannot be opened:</source>
        <translation>The folder cannot be opened:</translation>
    </message>
    <message>
        <source>The folder&apos;s permissions cannot be set:</source>
        <translation>The folder&apos;s permissions cannot be set:</translation>
    </message>
    <message>
        <source>The file cannot be created:</source>
        <translation>The file cannot be created:</translation>
    </message>
    <message>
        <source>The file&apos;s permissions cannot be set:</source>
        <translation>The file&apos;s permissions cannot be set:</translation>
    </message>
    <message>
        <source>%1 is a link, not a file; it was not read.</source>
        <translation>%1 is a link, not a file; it was not read.</translation>
    </message>
    <message>
        <source>The file cannot be read:</source>
        <translation>The file cannot be read:</translation>
    </message>
    <message>
        <source>The file cannot be written:</source>
        <translation>The file cannot be written:</translation>
    </message>
    <message>
        <source>%1 is larger than %2 bytes; it was not read.</source>
        <translation>%1 is larger than %2 bytes; it was not read.</translation>
    </message>
    <message>
        <source>The data cannot be written to the disk:</source>
        <translation>The data cannot be written to the disk:</translation>
    </message>
    <message>
        <source>The folder cannot be removed:</source>
        <translation>The folder cannot be removed:</translation>
    </message>
    <message>
        <source>The folder cannot be read:</source>
        <translation>The folder cannot be read:</translation>
    </message>
</context>
<context>
    <name>YearCanvas</name>
    <message>
        <source>%1 at a glance</source>
        <translation>%1 at a glance</translation>
    </message>
    <message>
        <source>Whole diary</source>
        <translation>Whole diary</translation>
    </message>
    <message>
        <source>Days written</source>
        <translation>Days written</translation>
    </message>
    <message>
        <source>Characters</source>
        <translation>Characters</translation>
    </message>
    <message>
        <source>Words</source>
        <translation>Words</translation>
    </message>
    <message>
        <source>Longest run</source>
        <translation>Longest run</translation>
    </message>
    <message>
        <source>%1 days</source>
        <translation>%1 days</translation>
    </message>
    <message>
        <source>Current run</source>
        <translation>Current run</translation>
    </message>
    <message>
        <source>Busiest month</source>
        <translation>Busiest month</translation>
    </message>
    <message>
        <source>Words per month</source>
        <translation>Words per month</translation>
    </message>
</context>
<context>
    <name>YearView</name>
    <message>
        <source>Year at a glance</source>
        <translation>Year at a glance</translation>
    </message>
    <message>
        <source>Previous year</source>
        <translation>Previous year</translation>
    </message>
    <message>
        <source>Next year</source>
        <translation>Next year</translation>
    </message>
    <message>
        <source>Print…</source>
        <translation>Print…</translation>
    </message>
    <message>
        <source>Export…</source>
        <translation>Export…</translation>
    </message>
    <message>
        <source>Save the view as a PDF or PNG file</source>
        <translation>Save the view as a PDF or PNG file</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>Export the year</source>
        <translation>Export the year</translation>
    </message>
    <message>
        <source>PDF document (*.pdf);;PNG picture (*.png)</source>
        <translation>PDF document (*.pdf);;PNG picture (*.png)</translation>
    </message>
    <message>
        <source>The year could not be written to %1.</source>
        <translation>The year could not be written to %1.</translation>
    </message>
</context>
<context>
    <name>dayconv</name>
    <message>
        <source>the password given is not valid UTF-8</source>
        <translation>the password given is not valid UTF-8</translation>
    </message>
    <message>
        <source>the argument &quot;%1&quot; is not valid UTF-8</source>
        <translation>the argument &quot;%1&quot; is not valid UTF-8</translation>
    </message>
    <message>
        <source>%1 old month files read, %2 days carried, %3 month files written.</source>
        <translation>%1 old month files read, %2 days carried, %3 month files written.</translation>
    </message>
    <message>
        <source>Done, no old DATA folder found: %1</source>
        <translation>Done, no old DATA folder found: %1</translation>
    </message>
    <message>
        <source>Done: %1</source>
        <translation>Done: %1</translation>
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
        <source>--keep needs a number of 1 or more.</source>
        <translation>--keep needs a number of 1 or more.</translation>
    </message>
    <message>
        <source>restored %1; the state before is kept in %2.</source>
        <translation>restored %1; the state before is kept in %2.</translation>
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
