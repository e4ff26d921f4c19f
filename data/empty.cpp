// placeholder translation unit for a build without shipped files
